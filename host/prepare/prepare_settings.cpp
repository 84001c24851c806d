#include "host/prepare/prepare_settings.h"

namespace host {
namespace {
bool s_VerifyMd5 = false;
}  // namespace

bool HotUpdateVerifyMd5() {
  return s_VerifyMd5;
}
void setHotUpdateVerifyMd5(bool verify) {
  s_VerifyMd5 = verify;
}

}  // namespace host
