// Whether pictures of planes keep the planes' square aspect ratio (View > Keep Aspect Ratio):
// drawn into the largest square centred in the client area, the background around it. Off (the
// default), a picture fills the client area, as it always has.
#pragma once

namespace zandrel {

bool KeepPictureAspect();
void SetPictureAspect(bool keep);

}  // namespace zandrel
