/*
 * Keeps one process-wide query, created empty on first use, which later calls replace, clear or
 * read by reference.
 */
#include "host/util/ui_touch_query.h"

#include <utility>

namespace host {

namespace {
UiTouchQuery& Query() {
  static UiTouchQuery query;
  return query;
}
}  // namespace

void SetUiTouchQuery(UiTouchQuery query) {
  Query() = std::move(query);
}

void ResetUiTouchQuery() {
  Query() = {};
}

const UiTouchQuery& CurrentUiTouchQuery() {
  return Query();
}

}  // namespace host
