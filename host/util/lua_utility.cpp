/*
 * Exposes the static functions of CUtility to Lua under a class of the same name. BindUtility
 * registers the names, and many entries point straight at CUtility. The others go through the
 * small adapters in the unnamed namespace, whose parameter types suit the binding. For
 * GetServerTime the adapter also turns the script's callback into a C++ reply by way of
 * ServerTimeReplyFromLua.
 */
#include "host/util/lua_utility.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/scene_object.h"
#include "engine/base/transform.h"
#include "engine/lua/binding.h"
#include "host/util/utility.h"

namespace host {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Adapters from Lua's shapes (byte strings, integer tables, out results) to the C++ ones.
std::string DesEncrypt(const Bytes& byteArray, std::string_view sKey) {
  return CUtility::DesEncrypt(byteArray, sKey);
}
std::string Bytes2String(const Bytes& bytes) {
  return CUtility::Bytes2String(bytes);
}
std::int32_t MergeLayer(const std::vector<std::int32_t>& a) {
  return CUtility::MergeLayer(a);
}
// The point is written through the Out parameter, so the binding names only the four inputs a, b,
// c and d.
bool TryGetIntersectPoint(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c,
                          engine::Vector3 d, engine::Out<engine::Vector3> intersectPos) {
  return CUtility::TryGetIntersectPoint(a, b, c, d, intersectPos.get());
}
bool IsTouchOnUI(engine::SceneObject* go) {
  return CUtility::IsTouchOnUI(go);
}
// The headers stay optional all the way through, so a call without headers remains distinct from
// one with an empty map. The callback is moved into the reply, which then owns it.
void GetServerTime(const std::string& url, const std::string& jsonData,
                   const std::optional<engine::OrderedStringMap>& headers,
                   engine::LuaFunction luaFunc) {
  CUtility::GetServerTime(url, jsonData, headers, ServerTimeReplyFromLua(std::move(luaFunc)));
}

}  // namespace

// The Lua function is moved into the closure and so lives as long as the reply or a copy of it,
// even after the call that made it has returned. A nil function still gives a callable reply, one
// that ignores the body, so callers need no separate case for a missing callback.
CUtility::ServerTimeReply ServerTimeReplyFromLua(engine::LuaFunction luaFunc) {
  return [luaFunc = std::move(luaFunc)](const std::string& body) {
    if (!luaFunc.isNil()) {
      luaFunc.Call(body);
    }
  };
}

// Each name list follows the order of the bound function's parameters, so a changed signature
// needs its list changed too. An entry without the CUtility qualifier, such as DesEncrypt, takes
// the adapter above, while DesDecrypt binds the class's own function. NetAvailable is registered
// as a property, not as a function.
void BindUtility(engine::LuaEnv& env) {
  engine::Class<CUtility>(env, "CUtility")
      .Constructor<>()
      .Static<&CUtility::Md5>("Md5", {"source"})
      .Static<&CUtility::Md5file>("Md5file", {"file"})
      .Static<&DesEncrypt>("DesEncrypt", {"byteArray", "sKey"})
      .Static<&CUtility::DesDecrypt>("DesDecrypt", {"stringToDecrypt", "sKey"})
      .Static<&CUtility::String2Bytes>("String2Bytes", {"str"})
      .Static<&Bytes2String>("Bytes2String", {"bytes"})
      .Static<&CUtility::String2Binary>("String2Binary", {"str"})
      .Static<&CUtility::String2Base64>("String2Base64", {"str"})
      .Static<&CUtility::Base642String>("Base642String", {"str"})
      .Static<&CUtility::SaveFile>("SaveFile", {"content", "folderPath", "fileName"})
      .Static<&CUtility::ReadFile>("ReadFile", {"filePath"})
      .Static<&CUtility::ReadFilesNameByPath>("ReadFilesNameByPath", {"filePath"})
      .Static<&CUtility::LenOfFile>("LenOfFile", {"file"})
      .Static<&CUtility::GetLocalVersion>("GetLocalVersion")
      .Static<&TryGetIntersectPoint>("TryGetIntersectPoint", {"a", "b", "c", "d"})
      .Static<&CUtility::FindFunc>("FindFunc", {"parent", "targetName"})
      .Static<&CUtility::BitOperation>("BitOperation", {"num"})
      .Static<&MergeLayer>("MergeLayer", {"a"})
      .Static<&IsTouchOnUI>("IsTouchOnUI", {"go"})
      .StaticProperty<&CUtility::NetAvailable>("NetAvailable")
      .Static<&CUtility::GetPlatform>("GetPlatform")
      .Static<&CUtility::GetSystemLanguage>("GetSystemLanguage")
      .Static<&CUtility::GetLanguage>("GetLanguage")
      .Static<&CUtility::CallNativeFunc>("CallNativeFunc", {"classPath", "funcName", "param"})
      .Static<&CUtility::CallNativeFuncReturnValue>("CallNativeFuncReturnValue",
                                                    {"classPath", "funcName", "param"})
      .Static<&CUtility::NativeCopyText>("NativeCopyText", {"content"})
      .Static<&CUtility::GetLtvEvents>("GetLtvEvents", {"param"})
      .Static<&GetServerTime>("GetServerTime", {"url", "jsonData", "headers", "luaFunc"});
}

}  // namespace host
