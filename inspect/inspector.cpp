#include "inspect/inspector.h"

#include "display/picture_layout.h"
#include "platform/window.h"
#include "scene/zandrel_doc.h"

namespace zandrel {

void Inspector::Handle(const InspectionEvent& event, CWnd& view, CZandrelDoc& document) {
  (void)event, (void)view, (void)document;
}

void Inspector::Copy(CWnd& view, CZandrelDoc& document) { (void)view, (void)document; }

void Inspector::ProfileToggled(CWnd& view, CZandrelDoc& document) { (void)view, (void)document; }

bool Inspector::KeepAspect() const { return KeepPictureAspect(); }

void Inspector::SetKeepAspect(bool keep, CWnd& view, CZandrelDoc& document) {
  (void)view, (void)document;
  SetPictureAspect(keep);
}

void Inspector::Restretch(CWnd& view, CZandrelDoc& document) { (void)view, (void)document; }

}  // namespace zandrel
