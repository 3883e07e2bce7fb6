// A document and its view without the application around them, the view's client area of the
// given size: the set-up of the tests that call commands and click actions directly.
#pragma once
#include "app/zandrel_view.h"
#include "document/zandrel_doc.h"

namespace zandrel::testing {

struct Scene {
  CZandrelDoc document;
  CZandrelView view;
  Scene(int width, int height) {
    view.AttachDocument(&document);
    view.ResizeClient(width, height);
  }
};

}  // namespace zandrel::testing
