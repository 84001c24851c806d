// CUtility: the static helpers the host and, above all, the scripts use: MD5 of strings and
// files, DES-CBC to and from hexadecimal text, UTF-16LE / binary / Base64 conversions, small
// UTF-16LE text files, Lua file listing, segment intersection, recursive child search,
// layer masks, the UI touch test, reachability, the local resource version, the language
// choice, and the native calls into the Java side.
//
// Text is UTF-8 in and out (Lua strings); byte arrays are std::vector<std::uint8_t> here and
// Lua strings in scripts. Bad input and failing file access throw UtilityError whose message
// reads "NAME() fail, error:" followed by the reason; the Lua layer turns it into a script
// error. Failed Java calls throw engine::native::JavaError, unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lua/ordered_string_map.h"
#include "engine/math/vector3.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace host {

class UtilityError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UtilityError("<operation>() fail, error:...") when `path` holds a NUL byte: the
// system would cut the name there and reach another file than the one named.
void RequireWholePath(std::string_view operation, std::string_view path);

class CUtility {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // The class has no state; the constructor exists for scripts and is never needed.
  CUtility() = default;

  // ---- hashes ----
  // MD5 of the bytes of `source`, 32 lower-case hexadecimal digits.
  static std::string Md5(std::string_view source);
  // MD5 of a file's bytes. Fails with "md5file() fail, error:" + the reason.
  static std::string Md5file(const std::string& file);

  // ---- DES (CBC, PKCS#7 padding; key and IV are the 8 bytes of sKey) ----
  // Upper-case hexadecimal cipher text, 16 * (n / 8 + 1) digits for n input bytes.
  static std::string DesEncrypt(std::span<const std::uint8_t> byteArray, std::string_view sKey);
  // Reads hexadecimal pairs (either case; a final odd digit is ignored), decrypts them and
  // removes the padding. Fails for a key that is not 8 bytes, a cipher text that is not a
  // whole number of blocks, a non-hex digit or wrong padding.
  static Bytes DesDecrypt(std::string_view stringToDecrypt, std::string_view sKey);

  // ---- conversions (UTF-16LE, no byte-order mark) ----
  static Bytes String2Bytes(std::string_view str);
  static std::string Bytes2String(std::span<const std::uint8_t> bytes);
  // Each UTF-16LE byte as 8 binary digits, most significant first ("A" -> 0100000100000000).
  static std::string String2Binary(std::string_view str);
  static std::string String2Base64(std::string_view str);
  static std::string Base642String(std::string_view str);

  // ---- files ----
  // Writes `content` as UTF-16LE to folderPath + "/" + fileName, creating missing folders and
  // replacing an existing file (through a temporary file, so a failed write keeps the old one).
  static void SaveFile(std::string_view content, const std::string& folderPath,
                       const std::string& fileName);
  // The UTF-16LE text of a file (a leading byte-order mark is skipped); "" if it is missing.
  static std::string ReadFile(const std::string& filePath);
  // "a.lua,b.lua," for the *.lua files directly in a folder, by name; "" for a missing folder.
  static std::string ReadFilesNameByPath(const std::string& filePath);
  // Size of a file in bytes; fails for a missing file.
  static std::int64_t LenOfFile(const std::string& file);
  // The text of version.txt in the bundle root, as stored; fails when it is missing.
  static std::string GetLocalVersion();

  // ---- geometry and scene ----
  // Whether segments a-b and c-d cross (strictly, in one plane), and where. intersectPos is
  // the zero vector whenever the result is false.
  static bool TryGetIntersectPoint(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c,
                                   engine::Vector3 d, engine::Vector3& intersectPos);
  // Breadth-first by level: the direct children of `parent` (name or "a/b" path) before any
  // subtree, then each child's subtree by the same rule. `parent` itself is never compared.
  static engine::Transform* FindFunc(const engine::Transform& parent, std::string_view targetName);
  // 1 << (num mod 32).
  static std::int32_t BitOperation(std::int32_t num);
  // The OR of BitOperation over `a`; 0 for an empty list.
  static std::int32_t MergeLayer(std::span<const std::int32_t> a);
  // Whether the first touch is over a UI element (and, when `go` is given, whether `go` is
  // the selected object). False until the UI plugs in its query (ui_touch_query.h).
  static bool IsTouchOnUI(const engine::SceneObject* go);
  // True unless the engine reports the internet as not reachable.
  static bool NetAvailable();

  // ---- platform and language ----
  static std::int32_t GetPlatform();  // always 2
  static std::int32_t GetSystemLanguage();
  // The stored preference "kvrn_language" if set, else the default of the system language:
  // "zh", "ft", "fr", "de", "pt", "es", or "en" for every other language.
  static std::string GetLanguage();

  // ---- native calls (an empty param means a call with no argument) ----
  static void CallNativeFunc(std::string_view classPath, std::string_view funcName,
                             const std::optional<std::string>& param);
  // The Java method's string, unchanged; empty for Java's null.
  static std::optional<std::string> CallNativeFuncReturnValue(
      std::string_view classPath, std::string_view funcName,
      const std::optional<std::string>& param);
  // The main activity's "CopyText".
  static void NativeCopyText(const std::optional<std::string>& content);
  // The main activity's "GetLtvEvents".
  static std::optional<std::string> GetLtvEvents(const std::optional<std::string>& param);

  // ---- game server ----
  using ServerTimeReply = std::function<void(const std::string& body)>;
  using ServerTimeForwarder = std::function<void(
      const std::string& url, const std::string& jsonData,
      const std::optional<engine::OrderedStringMap>& headers, ServerTimeReply luaFunc)>;
  // Hands its four arguments unchanged to the game-server client's GetServerTime, which the
  // platform layer installs with SetServerTimeForwarder (this folder cannot see it). Throws
  // UtilityError when none is installed.
  static void GetServerTime(const std::string& url, const std::string& jsonData,
                            const std::optional<engine::OrderedStringMap>& headers,
                            ServerTimeReply luaFunc);
  // Installs the forwarder in the current host context; an empty one removes it.
  static void SetServerTimeForwarder(ServerTimeForwarder forwarder);
};

}  // namespace host
