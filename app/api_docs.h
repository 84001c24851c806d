// Reference docs and Lua language-server stubs made from the binding registry, so that what
// scripts are told about the host can never drift from what is bound.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/lua/binding_registry.h"

namespace app {

// One line per class and one indented line per member, for a terminal.
std::string ApiText(const std::vector<engine::ClassInfo>& classes);
// A Markdown reference: a section per class with a table of its members.
std::string ApiMarkdown(const std::vector<engine::ClassInfo>& classes);
// Language-server annotation files (---@class, ---@field, ---@param, ---@return), one per
// namespace ("engine.lua") plus "globals.lua" for the host classes; returns them by file name.
std::vector<std::pair<std::string, std::string>> ApiLuaStubs(
    const std::vector<engine::ClassInfo>& classes);

}  // namespace app
