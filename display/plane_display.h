// Pictures of planes on the view: a band or the result in grey, three bands in colour, and the
// view's reset. A repaint shows only the background, but each picture (as each plot) is kept
// with the view as a way to draw it again at another size, which View > Keep Picture does after a
// resize: from the planes as they are then.
#pragma once
#include <cstdint>

#include "kernels/plane.h"

namespace zandrel {

class CWnd;
class CZandrelDoc;

// Band k (1..7) in grey over the whole client area, under the wait cursor.
void ShowBand(CWnd& view, const CZandrelDoc& document, int k);
// The result plane in grey.
void ShowResult(CWnd& view, const CZandrelDoc& document);
// Bands red, green and blue (1..7 each) drive the three colour components, with the geometry of
// the grey display, so ShowComposite(k, k, k) draws what ShowBand(k) draws. Other numbers draw
// nothing.
void ShowComposite(CWnd& view, const CZandrelDoc& document, int red, int green, int blue);
// Three planes of the caller's own (a colour map's parts, a mask's overlay) as red, green and blue,
// drawn as ShowComposite draws bands, and noted as showing bands notedRed, notedGreen and
// notedBlue (all 0: the result plane), whose values the readout then gives.
void ShowPlanes(CWnd& view, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue, int notedRed,
                int notedGreen, int notedBlue);
// The colour-channel dialog, then the composite of its choice; nothing when it is cancelled.
void ChooseChannels(CWnd& view, const CZandrelDoc& document);
// Marks the whole view for repainting, which clears it.
void ResetWindow(CWnd& view);
// The picture a scene shows once it is loaded, before any command: the colour composite of
// planes 4, 3 and 2 (near infrared, red, green: the false colour of every sensor here) when
// those are loaded, else the grey picture of the first loaded plane; nothing when none is. It
// changes no cursor: the load's wait cursor has stood for it.
void ShowFirstPicture(CWnd& view, const CZandrelDoc& document);
// The composite of bands red, green and blue drawn again over new planes (the view's zoom and
// pan), as the first picture is: under the load's wait cursor, so changing none.
void RedrawComposite(CWnd& view, const CZandrelDoc& document, int red, int green, int blue);
// The picture the view shows drawn again in the layout of the moment, once Keep Aspect Ratio has
// been turned on or off: the view cleared to the background first, since the new layout leaves
// bare what the old one covered. Bands red, green and blue 1..7, or all 0 for the result plane;
// other numbers draw nothing. Changes no cursor.
void RedrawPictureInNewLayout(CWnd& view, const CZandrelDoc& document, int red, int green, int blue);

}  // namespace zandrel
