#include "host/prepare/prepare_settings.h"

#include "host/core/app_const.h"

namespace host {

bool HotUpdateVerifyMd5() {
  return CAppConst::HOTUPDATE_VERIFY_MD5;
}
void setHotUpdateVerifyMd5(bool verify) {
  CAppConst::HOTUPDATE_VERIFY_MD5 = verify;
}

}  // namespace host
