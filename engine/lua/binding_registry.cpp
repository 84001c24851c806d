/*
 * Records the classes, enums and namespace functions bound for scripts and turns the records into
 * readable descriptions on demand. Registration stores type name functions rather than type names
 * and marks the result dirty; the first read through classes() calls those functions and caches
 * what they give. Class entries are found by key and namespace entries by path, but both sit in
 * one list in the order they were added. Once recording stops, the registration calls do nothing.
 */
#include "engine/lua/binding_registry.h"

#include <stdexcept>

#include "engine/lua/detail/type_names.h"

namespace engine {

std::string_view MemberKindName(MemberKind kind) {
  switch (kind) {
    case MemberKind::Constructor:
      return "constructor";
    case MemberKind::Method:
      return "method";
    case MemberKind::Property:
      return "property";
    case MemberKind::Field:
      return "field";
    case MemberKind::Static:
      return "static";
    case MemberKind::StaticProperty:
      return "static property";
    case MemberKind::Constant:
      return "constant";
    case MemberKind::Enum:
      return "enum";
    case MemberKind::Metamethod:
      return "metamethod";
  }
  return "?";
}

// Overloads share a name, so several members may match. The pointers lead into this object's
// member list and last only as long as that list is unchanged.
std::vector<const MemberInfo*> ClassInfo::FindMembers(std::string_view memberName) const {
  std::vector<const MemberInfo*> found;
  for (const MemberInfo& m : members) {
    if (m.name == memberName) {
      found.push_back(&m);
    }
  }
  return found;
}

namespace {

// "fun(p1: number, p2: string)" with p1, p2 ... renamed to `names`, in order; other types
// unchanged.
std::string NameFunctionParams(std::string type, const std::vector<std::string>& names) {
  if (!type.starts_with("fun(")) {
    return type;
  }
  std::size_t at = 4;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string generated = "p" + std::to_string(i + 1) + ": ";
    // Stops when there are more names than parameters, as with "fun()", or when the text here is
    // not the generated name.
    if (type.compare(at, generated.size(), generated) != 0) {
      break;
    }
    // The two characters left out of the count are the ": " that must stay. With the name
    // "target", "fun(p1: number, p2: string)" becomes "fun(target: number, p2: string)"; the next
    // ", " is at 18, so the search goes on at 20, where "p2: " begins.
    type.replace(at, generated.size() - 2, names[i]);
    // On past this parameter's type, to the next one (types hold no top-level ", ").
    at = type.find(", ", at);
    if (at == std::string::npos) {
      break;
    }
    at += 2;
  }
  return type;
}

// "onDone(target, ok)" -> "onDone" and {"target", "ok"}; any other name is left as it is.
std::vector<std::string> SplitCallbackNames(std::string& name) {
  std::vector<std::string> names;
  const std::size_t open = name.find('(');
  if (open == std::string::npos || !name.ends_with(')')) {
    return names;
  }
  std::string inner = name.substr(open + 1, name.size() - open - 2);
  name.resize(open);
  std::size_t start = 0;
  while (start <= inner.size()) {
    // Without a further comma, npos is clamped to the end: the last part is still taken, and start
    // then passes the size and ends the loop.
    const std::size_t comma = std::min(inner.find(',', start), inner.size());
    std::string part = inner.substr(start, comma - start);
    // For a part of blanks only, this erases everything and the next line erases nothing, so the
    // empty part is dropped below.
    part.erase(0, part.find_first_not_of(' '));
    part.erase(part.find_last_not_of(' ') + 1);
    if (!part.empty()) {
      names.push_back(std::move(part));
    }
    start = comma + 1;
  }
  return names;
}

}  // namespace

const std::vector<ClassInfo>& BindingRegistry::classes() const {
  if (!m_Dirty) {
    return m_Resolved;
  }
  lua_detail::NamingScope naming(m_Names);
  m_Resolved.clear();
  m_Resolved.reserve(m_Entries.size());
  for (const Entry& e : m_Entries) {
    // Works on a copy: splitting shortens the parameter names, and a later rebuild needs the
    // recorded "onDone(target, ok)" form again.
    ClassInfo info = e.info;
    if (e.base != nullptr) {
      info.base = e.base();
    }
    for (std::size_t i = 0; i < info.members.size(); ++i) {
      MemberInfo& m = info.members[i];
      const Signature& sig = e.signatures[i];
      // A signature may have more parameters than were named; the extra ones get a type but no
      // name.
      m.params.resize(std::max(m.params.size(), sig.params.size()));
      for (std::size_t p = 0; p < m.params.size(); ++p) {
        // Also cuts the parameter's own name down to the part before the parenthesis.
        const std::vector<std::string> callbackNames = SplitCallbackNames(m.params[p].name);
        if (p < sig.params.size()) {
          m.params[p].type = NameFunctionParams(sig.params[p](), callbackNames);
        }
      }
      if (sig.result != nullptr) {
        m.returnType = NameFunctionParams(sig.result(), m.callbackParams);
        // A constructor's object is never nil, though a shared pointer's type may be.
        if (m.kind == MemberKind::Constructor && m.returnType.ends_with('?')) {
          m.returnType.pop_back();
        }
      }
      m.outResults.clear();
      for (TypeNameFn out : sig.outs) {
        m.outResults.push_back(out());
      }
    }
    m_Resolved.push_back(std::move(info));
  }
  // Cleared only at the end, so a type name function that throws leaves the list dirty and the
  // next call rebuilds it. A rebuild invalidates pointers obtained earlier from Find.
  m_Dirty = false;
  return m_Resolved;
}

const ClassInfo* BindingRegistry::Find(std::string_view qualifiedName) const {
  for (const ClassInfo& c : classes()) {
    if (c.qualifiedName() == qualifiedName) {
      return &c;
    }
  }
  return nullptr;
}

void BindingRegistry::StopRecording() {
  // With the dirty flag cleared as well, classes() returns an empty list from now on.
  m_Recording = false;
  m_Entries = {};
  m_Index = {};
  m_Namespaces = {};
  m_Resolved = {};
  m_Dirty = false;
}

void BindingRegistry::AddClass(const void* key, std::string name, std::string nameSpace,
                               bool isEnum) {
  // The first registration of a key wins; a repeated one changes neither its name nor its
  // position.
  if (!m_Recording || m_Index.contains(key)) {
    return;
  }
  Entry e;
  e.info.name = std::move(name);
  e.info.nameSpace = std::move(nameSpace);
  e.info.isEnum = isEnum;
  // The size before the push is the new entry's position. Positions stay valid when the vector
  // grows, which pointers would not.
  m_Index.emplace(key, m_Entries.size());
  m_Entries.push_back(std::move(e));
  m_Dirty = true;
}

// The reference holds only until another entry is added. Callers test m_Recording first, because
// after StopRecording every key is unknown and this would throw.
BindingRegistry::Entry& BindingRegistry::At(const void* key) {
  auto it = m_Index.find(key);
  if (it == m_Index.end()) {
    throw std::logic_error("binding registry: member added to a class that was never added");
  }
  m_Dirty = true;
  return m_Entries[it->second];
}

void BindingRegistry::SetBase(const void* key, TypeNameFn base) {
  if (!m_Recording) {
    return;
  }
  At(key).base = base;
}

void BindingRegistry::SetValueType(const void* key) {
  if (!m_Recording) {
    return;
  }
  At(key).info.valueType = true;
}

void BindingRegistry::AddMember(const void* key, MemberInfo member, Signature signature) {
  if (!m_Recording) {
    return;
  }
  Entry& e = At(key);
  // Members and signatures must grow together: classes() pairs them by position.
  e.info.members.push_back(std::move(member));
  e.signatures.push_back(std::move(signature));
}

void BindingRegistry::NameCallbackParams(const void* key, std::vector<std::string> names) {
  if (!m_Recording) {
    return;
  }
  Entry& e = At(key);
  // The names go to the member added last, so this has to follow its AddMember before another
  // member is added to the class.
  if (!e.info.members.empty()) {
    e.info.members.back().callbackParams = std::move(names);
  }
}

// Creates the namespace's entry on first use; later calls with the same path return that one.
BindingRegistry::Entry& BindingRegistry::NamespaceAt(std::string_view path) {
  m_Dirty = true;
  auto it = m_Namespaces.find(std::string(path));
  if (it != m_Namespaces.end()) {
    return m_Entries[it->second];
  }
  Entry e;
  e.info.name = std::string(path);
  e.info.isNamespace = true;
  m_Namespaces.emplace(std::string(path), m_Entries.size());
  m_Entries.push_back(std::move(e));
  return m_Entries.back();
}

void BindingRegistry::AddNamespaceFunction(std::string_view path, MemberInfo member,
                                           Signature signature) {
  if (!m_Recording) {
    return;
  }
  Entry& e = NamespaceAt(path);
  member.kind = MemberKind::Static;
  e.info.members.push_back(std::move(member));
  e.signatures.push_back(std::move(signature));
}

void BindingRegistry::AddNamespaceAlias(std::string_view path, std::string_view name,
                                        const void* fromKey, std::string_view member) {
  if (!m_Recording) {
    return;
  }
  const Entry& from = At(fromKey);
  // Matches are copied out first, since AddNamespaceFunction may add an entry for a new path and
  // so move m_Entries, leaving `from` dangling. Every overload of the member is carried over; if
  // none matches, no namespace entry is created either.
  std::vector<std::pair<MemberInfo, Signature>> found;
  for (std::size_t i = 0; i < from.info.members.size(); ++i) {
    if (from.info.members[i].name == member) {
      found.emplace_back(from.info.members[i], from.signatures[i]);
    }
  }
  for (auto& [info, signature] : found) {
    info.name = std::string(name);
    AddNamespaceFunction(path, std::move(info), std::move(signature));
  }
}

}  // namespace engine
