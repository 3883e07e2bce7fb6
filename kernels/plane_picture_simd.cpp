// Runtime dispatch of the picture rows: compiled for every x86-64 instruction set that Highway
// supports, the best one this machine has is chosen on the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/plane_picture-inl.h"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/cache_control.h"
#include "hwy/highway.h"
#include "kernels/plane_picture-inl.h"

#if HWY_ONCE
namespace zandrel {

HWY_EXPORT(DrawPictureRowVector);

void DrawPictureRow(const PictureColumns& plan, const PictureRow& row) {
  HWY_DYNAMIC_DISPATCH(DrawPictureRowVector)(plan, row);
}

void FinishPictureRows() { hwy::FlushStream(); }

}  // namespace zandrel
#endif  // HWY_ONCE
