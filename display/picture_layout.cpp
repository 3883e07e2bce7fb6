#include "display/picture_layout.h"

#include <atomic>

namespace zandrel {
namespace {

std::atomic<bool> g_keepAspect{false};

}  // namespace

bool KeepPictureAspect() { return g_keepAspect; }

void SetPictureAspect(bool keep) { g_keepAspect = keep; }

}  // namespace zandrel
