-- Runs the self-test checks one after another, one step a frame. A check is a function that
-- either returns nothing (it passed at once) or a poll function, called every frame until it
-- returns true (passed) or its time is up; an error in either is a failure with its message.
-- The last line says how many passed and names them; then the game quits.
local runner = { checks = {}, index = 0, passed = {}, failed = {} }

runner.DEFAULT_TIMEOUT = 8

local function now()
  return engine.Time.realtimeSinceStartup
end

function runner.add(name, run, timeout)
  runner.checks[#runner.checks + 1] = { name = name, run = run, timeout = timeout }
end

-- A failed expectation: the message says where in the check it failed.
function runner.expect(condition, message)
  if not condition then
    error(message, 2)
  end
end

local function pass(check)
  runner.passed[#runner.passed + 1] = check.name
  print("selftest: ok " .. check.name)
  runner.current = nil
end

local function fail(check, message)
  runner.failed[#runner.failed + 1] = check.name
  print("selftest: FAILED " .. check.name .. ": " .. tostring(message))
  runner.current = nil
end

local function finish()
  runner.finished = true
  print("selftest: " .. #runner.passed .. " of " .. #runner.checks .. " passed: "
    .. table.concat(runner.passed, ", "))
  engine.Application.Quit()
end

local function startNext()
  runner.index = runner.index + 1
  local check = runner.checks[runner.index]
  if not check then
    finish()
    return
  end
  local ok, poll = pcall(check.run)
  if not ok then
    fail(check, poll)
  elseif type(poll) == "function" then
    check.poll = poll
    check.deadline = now() + (check.timeout or runner.DEFAULT_TIMEOUT)
    runner.current = check
  else
    pass(check)
  end
end

function runner.update()
  if runner.finished then
    return
  end
  local check = runner.current
  if not check then
    startNext()
    return
  end
  local ok, done = pcall(check.poll)
  if not ok then
    fail(check, done)
  elseif done then
    pass(check)
  elseif now() > check.deadline then
    fail(check, "no result within " .. (check.timeout or runner.DEFAULT_TIMEOUT) .. " s")
  end
end

return runner
