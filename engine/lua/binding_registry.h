// BindingRegistry: the signature of every binding in one environment, kept as plain data so
// that tools can print reference docs and language-server stubs from the same source as the
// bindings themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace lua_detail {
class TypeNames;
}  // namespace lua_detail

enum class MemberKind {
  Constructor,     // Name.new(...)
  Method,          // obj:Name(...)
  Property,        // obj.name through a getter (and a setter unless read-only)
  Field,           // obj.name straight onto a data member
  Static,          // Name.Func(...)
  StaticProperty,  // Name.prop through a static getter/setter
  Constant,        // Name.CONST, a plain value in the class table
  Enum,            // Name.Kind, a table of integers
  Metamethod,      // operators and __tostring ("__add", "__eq", ...)
};

std::string_view MemberKindName(MemberKind kind);

// A parameter that is itself a function may name that function's parameters where it is
// declared: "onDone(target)" is the parameter onDone whose type reads "fun(target: ...)" rather
// than "fun(p1: ...)".
struct ParamInfo {
  std::string name;  // empty when the binding gave none
  std::string type;  // "number", "string?", "engine.Vector3", "integer[]", ...
};

struct MemberInfo {
  std::string name;
  MemberKind kind = MemberKind::Method;
  std::vector<ParamInfo> params;  // what the script passes (self and out parameters excluded)
  // The result type; for properties, fields and constants the value's type. Empty: no result.
  std::string returnType;
  std::vector<std::string> outResults;  // out parameters, returned after the result
  bool readOnly = false;                // properties and fields without a setter
  std::string value;                    // constants: the value as Lua source text
  std::vector<std::pair<std::string, std::int64_t>> enumValues;
  // Names for the parameters of a property's or field's function value ("fun(p1: ...)").
  std::vector<std::string> callbackParams;
};

struct ClassInfo {
  std::string name;       // "Vector3"
  std::string nameSpace;  // the global table holding it ("engine"), empty for a global
  std::string base;       // qualified name of the base class, empty when none
  bool valueType = false;
  bool isEnum = false;  // a standalone enumeration: members are its constants
  // Plain functions of a namespace table (engine.IsNull, engine.Instantiate), not a class:
  // `name` is the table's full path and the members are Static.
  bool isNamespace = false;
  std::vector<MemberInfo> members;

  std::string qualifiedName() const { return nameSpace.empty() ? name : nameSpace + "." + name; }
  // Every member with this name (overloads come back together).
  std::vector<const MemberInfo*> FindMembers(std::string_view memberName) const;
};

class BindingRegistry {
 public:
  // Type names are looked up when the registry is read, so a binding may name a class that is
  // registered after it.
  using TypeNameFn = std::string (*)();
  struct Signature {
    std::vector<TypeNameFn> params;
    TypeNameFn result = nullptr;
    std::vector<TypeNameFn> outs;
  };

  const std::vector<ClassInfo>& classes() const;
  const ClassInfo* Find(std::string_view qualifiedName) const;

  // A game run reads no docs: from here on the registry keeps nothing (and drops what it has),
  // so the signatures of thousands of bindings are neither built nor held.
  void StopRecording();
  bool recording() const { return m_Recording; }

  // ---- used by the registration builders -------------------------------------------------------
  // Adds a class (or returns the one already under `key`).
  void AddClass(const void* key, std::string name, std::string nameSpace, bool isEnum = false);
  void SetBase(const void* key, TypeNameFn base);
  void SetValueType(const void* key);
  // `member.params` may carry names; their types come from `signature`.
  void AddMember(const void* key, MemberInfo member, Signature signature);
  // Names the parameters of the function value of the class's last member so far.
  void NameCallbackParams(const void* key, std::vector<std::string> names);
  // A plain function of the table at `path` ("engine"), described by `member` (kind Static).
  void AddNamespaceFunction(std::string_view path, MemberInfo member, Signature signature);
  // `path`.`name` as the same function as the member `member` of the class under `fromKey`
  // (every overload of it).
  void AddNamespaceAlias(std::string_view path, std::string_view name, const void* fromKey,
                         std::string_view member);
  // The environment's names, which type names resolve against when the registry is read.
  void AttachNames(const lua_detail::TypeNames* names) { m_Names = names; }

 private:
  struct Entry {
    ClassInfo info;
    TypeNameFn base = nullptr;
    std::vector<Signature> signatures;  // one per member
  };
  Entry& At(const void* key);
  Entry& NamespaceAt(std::string_view path);

  std::vector<Entry> m_Entries;
  std::unordered_map<const void*, std::size_t> m_Index;
  std::unordered_map<std::string, std::size_t> m_Namespaces;
  mutable std::vector<ClassInfo> m_Resolved;
  mutable bool m_Dirty = true;
  bool m_Recording = true;
  const lua_detail::TypeNames* m_Names = nullptr;
};

}  // namespace engine
