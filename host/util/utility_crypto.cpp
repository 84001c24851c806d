// CUtility's MD5 and DES, on OpenSSL's libcrypto (EVP). Single DES lives in OpenSSL 3's
// "legacy" provider; it is loaded once, together with "default", into a library context of our
// own, so the rest of the process keeps OpenSSL's normal configuration.
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "host/util/text_codec.h"
#include "host/util/utility.h"

namespace host {

namespace {

[[noreturn]] void Fail(std::string_view operation, const std::string& reason) {
  throw UtilityError(std::string(operation) + "() fail, error:" + reason);
}

// Fetched once from OpenSSL's default context and kept. A failed fetch is kept too, so StartMd5
// tests for null on each call.
const EVP_MD* Md5Digest() {
  static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md;
}

struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// One reusable digest context per thread: hashing short strings stays allocation-free.
EVP_MD_CTX* StartMd5(std::string_view operation) {
  thread_local std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  const EVP_MD* md = Md5Digest();
  // The init call resets the context, so data left by a hash that was abandoned on an error does
  // not leak into the next. Because the context is shared within the thread, one hash must be
  // finished before another starts, and the caller must not free it.
  if (md == nullptr || !ctx || EVP_DigestInit_ex2(ctx.get(), md, nullptr) != 1) {
    Fail(operation, "MD5 is not available from OpenSSL");
  }
  return ctx.get();
}

std::string FinishMd5(EVP_MD_CTX* ctx, std::string_view operation) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &size) != 1 || size != 16) {
    Fail(operation, "MD5 computation failed");
  }
  return codec::HexLower({digest, size});
}

// DES-CBC from the legacy provider, or nullptr when that provider cannot be loaded.
class DesCipher {
 public:
  // The static instance is built once, even when several threads arrive together. If loading
  // failed, the null result stays for the life of the process.
  static const EVP_CIPHER* Get() {
    static DesCipher instance;
    return instance.m_Cipher;
  }

 private:
  DesCipher() {
    m_Context = OSSL_LIB_CTX_new();
    if (m_Context == nullptr) {
      return;
    }
    // Loading one provider explicitly stops OpenSSL from loading "default" by itself in this
    // context, so both are named. They must be in place before the fetch, which searches only this
    // context.
    m_Legacy = OSSL_PROVIDER_load(m_Context, "legacy");
    m_Default = OSSL_PROVIDER_load(m_Context, "default");
    if (m_Legacy != nullptr && m_Default != nullptr) {
      m_Cipher = EVP_CIPHER_fetch(m_Context, "DES-CBC", nullptr);
    }
  }
  // Kept for the life of the process: the cipher is shared by every thread that uses it.
  OSSL_LIB_CTX* m_Context = nullptr;
  OSSL_PROVIDER* m_Legacy = nullptr;
  OSSL_PROVIDER* m_Default = nullptr;
  // Stays null if any step of the constructor fails; DesFor turns that into an error.
  EVP_CIPHER* m_Cipher = nullptr;
};

constexpr std::size_t kDesBlock = 8;

const EVP_CIPHER* DesFor(std::string_view operation, std::string_view key) {
  // Must be checked before RunDes, which hands OpenSSL a bare pointer: it reads 8 bytes for the
  // key and 8 for the IV, whatever the string's length.
  if (key.size() != kDesBlock) {
    Fail(operation, "the key must be 8 bytes long in UTF-8, got " + std::to_string(key.size()));
  }
  const EVP_CIPHER* cipher = DesCipher::Get();
  if (cipher == nullptr) {
    Fail(operation,
         "DES-CBC is not available: the OpenSSL \"legacy\" provider could not be loaded");
  }
  return cipher;
}

// Runs DES-CBC with PKCS#7 padding over `in` (encrypt = 1, decrypt = 0).
CUtility::Bytes RunDes(std::string_view operation, const EVP_CIPHER* cipher, std::string_view key,
                       const std::uint8_t* in, std::size_t size, int encrypt) {
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  if (!ctx || EVP_CipherInit_ex2(ctx.get(), cipher, k, k, encrypt, nullptr) != 1) {
    Fail(operation, "cannot set up DES-CBC");
  }
  // Padding adds 1 to 8 bytes when encrypting: 5 bytes become 8, and 8 become 16. One spare block
  // covers that, and also the room OpenSSL may need while decrypting.
  CUtility::Bytes out(size + kDesBlock);
  int written = 0;
  int last = 0;
  // EVP_CipherUpdate takes an int length; feed very large inputs in pieces.
  std::size_t done = 0;
  while (done < size) {
    const int piece = static_cast<int>(std::min<std::size_t>(size - done, 1u << 30));
    int n = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data() + written, &n, in + done, piece) != 1) {
      Fail(operation, "DES-CBC failed");
    }
    // The output can lag behind the input, because the context holds back an incomplete block and,
    // when decrypting, the last whole one. Output and input positions are therefore counted
    // separately.
    written += n;
    done += static_cast<std::size_t>(piece);
  }
  // Encrypting, this writes the padded last block; decrypting, it checks the padding and strips
  // it. A wrong key usually shows up here.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
    Fail(operation, encrypt != 0 ? "DES-CBC failed" : "wrong padding after decryption");
  }
  // Cuts the buffer to what was really written; without this the result would end in spare zero
  // bytes.
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

}  // namespace

// Empty text is valid and has a digest of its own.
std::string CUtility::Md5(std::string_view source) {
  EVP_MD_CTX* ctx = StartMd5("Md5");
  if (EVP_DigestUpdate(ctx, source.data(), source.size()) != 1) {
    Fail("Md5", "MD5 computation failed");
  }
  return FinishMd5(ctx, "Md5");
}

std::string CUtility::Md5file(const std::string& file) {
  constexpr std::string_view kOp = "md5file";
  RequireWholePath(kOp, file);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail(kOp, "could not open file '" + file + "': " + std::strerror(errno));
  }
  // Closes the file on every way out, including the exceptions thrown by Fail below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  EVP_MD_CTX* ctx = StartMd5(kOp);
  constexpr std::size_t kChunk = 1 << 20;
  // One 1 MiB buffer per thread, on the heap to spare the stack, and reused until the thread ends.
  thread_local std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kChunk);
    if (n == 0) {
      break;
    }
    if (n < 0) {
      // A signal interrupted the call before any data arrived, so the read is simply repeated.
      if (errno == EINTR) {
        continue;
      }
      Fail(kOp, "could not read file '" + file + "': " + std::strerror(errno));
    }
    if (EVP_DigestUpdate(ctx, buffer.get(), static_cast<std::size_t>(n)) != 1) {
      Fail(kOp, "MD5 computation failed");
    }
  }
  return FinishMd5(ctx, kOp);
}

// Empty input still yields one block of padding, hence 16 digits.
std::string CUtility::DesEncrypt(std::span<const std::uint8_t> byteArray, std::string_view sKey) {
  const EVP_CIPHER* cipher = DesFor("DesEncrypt", sKey);
  Bytes out = RunDes("DesEncrypt", cipher, sKey, byteArray.data(), byteArray.size(), 1);
  return codec::HexUpper(out);
}

CUtility::Bytes CUtility::DesDecrypt(std::string_view stringToDecrypt, std::string_view sKey) {
  // The key is checked first, so a bad key is reported even when the text is bad as well.
  const EVP_CIPHER* cipher = DesFor("DesDecrypt", sKey);
  Bytes in;
  try {
    in = codec::HexPairs(stringToDecrypt);
  } catch (const std::invalid_argument& e) {
    Fail("DesDecrypt", e.what());
  }
  if (in.size() % kDesBlock != 0) {
    Fail("DesDecrypt", "the cipher text is " + std::to_string(in.size()) +
                           " bytes, not a whole number of 8-byte blocks");
  }
  // Needs its own test, because a length of 0 passes the whole-block check above.
  if (in.empty()) {
    Fail("DesDecrypt", "the cipher text is empty (it holds at least one block of padding)");
  }
  return RunDes("DesDecrypt", cipher, sKey, in.data(), in.size(), 0);
}

}  // namespace host
