/*
 * Turns the bound classes into three forms of text: a terminal listing, a Markdown reference and
 * Lua stubs. The first two share Usage, which spells how a script reaches a member, and TypeText,
 * which spells what it yields; the stubs go through StubClass and AppendStubFunction instead. All
 * three visit classes in the name order made by Sorted and pass type text through LuaTypeText, so
 * C++ names come out as "any". Nothing here writes files or keeps state: the functions build
 * strings from the list they are given.
 */
#include "app/api_docs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace app {
namespace {

using engine::ClassInfo;
using engine::MemberInfo;
using engine::MemberKind;

// Unnamed parameters are numbered from 1 by position: an unnamed second parameter becomes "arg2".
// AppendStubFunction uses the same rule, and the two must stay in step.
std::string ParamList(const MemberInfo& m, bool withTypes) {
  std::string out;
  for (std::size_t i = 0; i < m.params.size(); ++i) {
    if (i > 0) {
      out += ", ";
    }
    const std::string name =
        m.params[i].name.empty() ? fmt::format("arg{}", i + 1) : m.params[i].name;
    out += withTypes ? fmt::format("{}: {}", name, m.params[i].type) : name;
  }
  return out;
}

// Lists the return value first and the out results after it, the order in which AppendStubFunction
// also emits its ---@return lines. Empty when the member gives nothing back.
std::string Results(const MemberInfo& m) {
  std::vector<std::string> all;
  if (!m.returnType.empty()) {
    all.push_back(m.returnType);
  }
  all.insert(all.end(), m.outResults.begin(), m.outResults.end());
  std::string out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    out += (i > 0 ? ", " : "") + all[i];
  }
  return out;
}

// `type` with every C++ type name in it (a host value scripts never see as such, say
// "std::any") replaced by "any": the API speaks of Lua types only.
std::string LuaTypeText(const std::string& type) {
  // Copies separators as they are and judges each run of letters, digits, "_", ":" and "." as one
  // word. "p1: std::any" splits into "p1:", a space and "std::any", and gives "p1: any".
  std::string out;
  std::size_t i = 0;
  while (i < type.size()) {
    const char c = type[i];
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_' && c != ':' && c != '.') {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < type.size() && (std::isalnum(static_cast<unsigned char>(type[end])) != 0 ||
                                 type[end] == '_' || type[end] == ':' || type[end] == '.')) {
      ++end;
    }
    std::string word = type.substr(i, end - i);
    // "p1: string" keeps its colon: only "::" marks a C++ name.
    out += word.find("::") != std::string::npos ? "any" : word;
    i = end;
  }
  return out;
}

// The value members that belong to the class table. StubClass uses this to keep them out of the
// ---@field lines, which describe objects.
bool IsStaticValue(MemberKind kind) {
  return kind == MemberKind::StaticProperty || kind == MemberKind::Constant;
}

bool IsValueMember(MemberKind kind) {
  return kind == MemberKind::Property || kind == MemberKind::Field ||
         kind == MemberKind::StaticProperty || kind == MemberKind::Constant;
}

// How a script writes the member: "obj:Name(a, b)", "Class.Name(a)", "obj.name".
std::string Usage(const ClassInfo& c, const MemberInfo& m) {
  const std::string cls = c.qualifiedName();
  switch (m.kind) {
    case MemberKind::Constructor:
      return fmt::format("{}.new({})", cls, ParamList(m, true));
    case MemberKind::Method:
      return fmt::format("obj:{}({})", m.name, ParamList(m, true));
    case MemberKind::Static:
      return fmt::format("{}.{}({})", cls, m.name, ParamList(m, true));
    case MemberKind::Property:
    case MemberKind::Field:
      return "obj." + m.name;
    case MemberKind::StaticProperty:
    case MemberKind::Constant:
    case MemberKind::Enum:
      return cls + "." + m.name;
    case MemberKind::Metamethod:
      return m.name;
  }
  // Reached only for a kind that none of the cases names.
  return m.name;
}

// The member's type as text: its value type, its results, or its enumeration values.
std::string TypeText(const MemberInfo& m) {
  // Two values A and B numbered 0 and 1 give "{ A = 0, B = 1 }"; an enumeration without values
  // gives "{ }".
  if (m.kind == MemberKind::Enum) {
    std::string out = "{";
    for (std::size_t i = 0; i < m.enumValues.size(); ++i) {
      out += fmt::format("{}{} = {}", i > 0 ? ", " : " ", m.enumValues[i].first,
                         m.enumValues[i].second);
    }
    return out + " }";
  }
  if (IsValueMember(m.kind)) {
    std::string out = m.returnType;
    if (m.kind == MemberKind::Constant && !m.value.empty()) {
      out += " = " + m.value;
    }
    // A constant is never marked read-only, since its kind already says so.
    if (m.readOnly && m.kind != MemberKind::Constant) {
      out += " (read-only)";
    }
    return out;
  }
  // A callable without results gives an empty string, which Describe takes as the sign to print
  // the kind alone.
  const std::string r = Results(m);
  return r.empty() ? "" : "-> " + r;
}

std::string Describe(const MemberInfo& m) {
  const std::string type = TypeText(m);
  const std::string kind(engine::MemberKindName(m.kind));
  return type.empty() ? kind : kind + (IsValueMember(m.kind) ? ": " : " ") + type;
}

// The pointers refer to elements of `classes`, so that vector must outlive the result and must not
// be changed while it is in use.
std::vector<const ClassInfo*> Sorted(const std::vector<ClassInfo>& classes) {
  std::vector<const ClassInfo*> out;
  for (const auto& c : classes) {
    out.push_back(&c);
  }
  std::sort(out.begin(), out.end(), [](const ClassInfo* a, const ClassInfo* b) {
    return a->qualifiedName() < b->qualifiedName();
  });
  return out;
}

// A bare "|" would start a new table column, so "a|b" becomes "a\|b".
std::string MarkdownCell(std::string text) {
  std::string out;
  for (char c : text) {
    out += (c == '|') ? std::string("\\|") : std::string(1, c);
  }
  return out;
}

// The Lua name of a stub's class table path: engine.Vector3 or CAppConst.
std::string StubType(const std::string& type) {
  if (type.empty()) {
    return "any";
  }
  return LuaTypeText(type);
}

// Writes one Lua function for `m` and an ---@overload line for each other entry of `overloads`.
// The annotations must come directly before the function line, as the language server attaches
// them to the statement that follows.
void AppendStubFunction(std::string& out, const ClassInfo& c, const MemberInfo& m,
                        const std::vector<const MemberInfo*>& overloads) {
  for (std::size_t i = 0; i < m.params.size(); ++i) {
    const std::string name =
        m.params[i].name.empty() ? fmt::format("arg{}", i + 1) : m.params[i].name;
    out += fmt::format("---@param {} {}\n", name, StubType(m.params[i].type));
  }
  if (!m.returnType.empty()) {
    out += fmt::format("---@return {}\n", StubType(m.returnType));
  }
  for (const auto& o : m.outResults) {
    out += fmt::format("---@return {}\n", StubType(o));
  }
  for (const MemberInfo* other : overloads) {
    // Compares addresses, not contents: `overloads` must point into the same member list as `m`,
    // or `m` would be listed as its own overload.
    if (other == &m) {
      continue;
    }
    std::string params;
    for (std::size_t i = 0; i < other->params.size(); ++i) {
      const std::string name =
          other->params[i].name.empty() ? fmt::format("arg{}", i + 1) : other->params[i].name;
      params += fmt::format("{}{}: {}", i > 0 ? ", " : "", name, StubType(other->params[i].type));
    }
    // A fun(...) type has no colon form, so the receiver is written out as the first parameter. An
    // overload of a method of engine.Vector3 taking x: number reads "fun(self: engine.Vector3, x:
    // number)".
    const std::string self = m.kind == MemberKind::Method ? "self: " + c.qualifiedName() : "";
    // Joins the receiver and the parameters without leaving a stray comma when either is empty.
    const std::string all = self.empty() ? params : (params.empty() ? self : self + ", " + params);
    const std::string result = Results(*other);
    // Results gives raw type names, so the finished line is converted as a whole; the parameter
    // types, already converted, pass through unchanged.
    out += LuaTypeText(
        fmt::format("---@overload fun({}){}\n", all, result.empty() ? "" : ": " + result));
  }
  const std::string sep = m.kind == MemberKind::Method ? ":" : ".";
  const std::string name = m.kind == MemberKind::Constructor ? "new" : m.name;
  // The bare names must equal those in the ---@param lines above, as the two are matched by name.
  out +=
      fmt::format("function {}{}{}({}) end\n\n", c.qualifiedName(), sep, name, ParamList(m, false));
}

// A namespace table, an enum and a class each take their own path, and the first two return early.
// For a class the order matters: the ---@field lines belong to the ---@class block, and the table
// must be assigned before statics, nested enums and functions are added to it.
std::string StubClass(const ClassInfo& c) {
  std::string out;
  const std::string qualified = c.qualifiedName();
  if (c.isNamespace) {
    // Plain functions of a namespace table: no class, no table of their own.
    std::vector<std::string> done;
    for (const auto& m : c.members) {
      if (std::find(done.begin(), done.end(), m.name) != done.end()) {
        continue;
      }
      // The first member of a name writes the whole overload set, so later members of that name
      // are skipped.
      done.push_back(m.name);
      AppendStubFunction(out, c, m, c.FindMembers(m.name));
    }
    return out;
  }
  if (c.isEnum) {
    out += fmt::format("---@enum {}\n{} = {{\n", qualified, qualified);
    for (const auto& m : c.members) {
      // An enum member without a recorded value gets 0, since "Name = ," would not be valid Lua.
      out += fmt::format("  {} = {},\n", m.name, m.value.empty() ? "0" : m.value);
    }
    return out + "}\n\n";
  }
  out += fmt::format("---@class {}{}\n", qualified, c.base.empty() ? "" : " : " + c.base);
  for (const auto& m : c.members) {
    if (IsValueMember(m.kind) && !IsStaticValue(m.kind)) {
      out += fmt::format("---@field {} {}\n", m.name, StubType(m.returnType));
    }
  }
  out += fmt::format("{} = {{}}\n\n", qualified);
  // Statics and constants live on the class table, not on its objects.
  for (const auto& m : c.members) {
    if (IsStaticValue(m.kind)) {
      // A manager's Instance makes the manager on first use: it is never nil.
      std::string type = StubType(m.returnType);
      // "CFoo?" becomes "CFoo" here; a static of another name keeps its "?".
      if (m.name == "Instance" && type.ends_with('?')) {
        type.pop_back();
      }
      // The nil assignment only gives the ---@type line a statement to attach to.
      out += fmt::format("---@type {}\n{}.{} = nil\n\n", type, qualified, m.name);
    } else if (m.kind == MemberKind::Enum) {
      // An enum of its own name, so that parameters can name it as their type.
      out += fmt::format("---@enum {}.{}\n{}.{} = {{\n", qualified, m.name, qualified, m.name);
      for (const auto& [name, value] : m.enumValues) {
        out += fmt::format("  {} = {},\n", name, value);
      }
      out += "}\n\n";
    }
  }
  std::vector<std::string> done;
  for (const auto& m : c.members) {
    const bool callable = m.kind == MemberKind::Method || m.kind == MemberKind::Static ||
                          m.kind == MemberKind::Constructor;
    if (!callable) {
      continue;
    }
    // The kind is part of the key, so a method and a static of the same name each get a
    // declaration of their own instead of being merged as overloads.
    const std::string key = std::string(engine::MemberKindName(m.kind)) + m.name;
    if (std::find(done.begin(), done.end(), key) != done.end()) {
      continue;
    }
    done.push_back(key);
    // Holds `m` too; AppendStubFunction leaves it out of the overload lines.
    std::vector<const MemberInfo*> overloads;
    for (const auto& o : c.members) {
      if (o.kind == m.kind && o.name == m.name) {
        overloads.push_back(&o);
      }
    }
    AppendStubFunction(out, c, m, overloads);
  }
  return out;
}

// The interfaces the scripts implement for the host: the main module and the configuration
// object, and the globals that hold them.
constexpr std::string_view kScriptInterfaces =
    R"(---The script main module: luaMain.lua leaves it in the global luaMain; the host calls it.
---@class ILuaMain
---@field init fun(self: ILuaMain)
---@field onUpdate fun(self: ILuaMain)
---@field onCoUpdate fun(self: ILuaMain)
---@field onFixedUpdate fun(self: ILuaMain)
---@field onLateUpdate fun(self: ILuaMain)
---@field onBackButtonClick fun(self: ILuaMain)
---@field onApplicationFocus fun(self: ILuaMain, focus: boolean)

---The configuration object: the host asks it for the texts of its localised labels.
---@class IConfigManager
---@field getLanguage fun(self: IConfigManager, languageID: integer): string

---@type ILuaMain
luaMain = nil

---@type IConfigManager
configMgr = nil

)";

}  // namespace

// Members keep the order of the class's own list; only the classes are sorted.
std::string ApiText(const std::vector<ClassInfo>& classes) {
  std::string out;
  for (const ClassInfo* c : Sorted(classes)) {
    out += c->qualifiedName();
    if (c->isNamespace) {
      out += " (functions)";
    }
    if (!c->base.empty()) {
      out += " : " + c->base;
    }
    if (c->valueType) {
      out += " (value)";
    }
    out += "\n";
    for (const auto& m : c->members) {
      out += fmt::format("  {}  -- {}\n", LuaTypeText(Usage(*c, m)), LuaTypeText(Describe(m)));
    }
  }
  return out;
}

std::string ApiMarkdown(const std::vector<ClassInfo>& classes) {
  std::string out = "# Script API reference\n\nGenerated by `morna api --markdown`.\n";
  for (const ClassInfo* c : Sorted(classes)) {
    out += fmt::format("\n## {}\n\n", c->qualifiedName());
    if (!c->base.empty()) {
      out += fmt::format("Derives from `{}`.\n\n", c->base);
    }
    // Without members the table header is left out too, so no empty table is printed.
    if (c->members.empty()) {
      out += "No members.\n";
      continue;
    }
    out += "| member | kind | type |\n|---|---|---|\n";
    for (const auto& m : c->members) {
      out += fmt::format("| `{}` | {} | {} |\n", MarkdownCell(LuaTypeText(Usage(*c, m))),
                         engine::MemberKindName(m.kind), MarkdownCell(LuaTypeText(TypeText(m))));
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ApiLuaStubs(
    const std::vector<ClassInfo>& classes) {
  std::map<std::string, std::string> files;
  for (const ClassInfo* c : Sorted(classes)) {
    // A namespace table goes into the file of its own name and a class into the file of its
    // namespace. Functions of a table "engine" and a class engine.Vector3 thus both land in
    // engine.lua, and a class without a namespace goes to globals.lua.
    const std::string table = c->isNamespace ? c->name : c->nameSpace;
    const std::string file = (table.empty() ? "globals" : table) + ".lua";
    std::string& text = files[file];
    // Empty text marks a file met for the first time, so the header is written once, ahead of the
    // first class.
    if (text.empty()) {
      // A declaration file: its functions have empty bodies and its tables are never read.
      text =
          "---@meta\n-- luacheck: no unused, allow defined top, no max line length, ignore 131\n"
          "-- Generated by `morna api --lua-stubs`: the host API as scripts see it.\n\n";
      if (!table.empty()) {
        // "engine = engine or {}" creates the table before the declarations that assign into it.
        text += table + " = " + table + " or {}\n\n";
      } else {
        // The script interfaces are written only if some class has no namespace, because only then
        // does globals.lua exist.
        text += kScriptInterfaces;
      }
    }
    text += StubClass(*c);
  }
  // The map is ordered by key, so the files come out sorted by name.
  return {files.begin(), files.end()};
}

}  // namespace app
