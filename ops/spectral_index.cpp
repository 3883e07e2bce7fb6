// Image Processing > Spectral Index...: the index dialog (IDD_SPECTRAL_INDEX), then the index of
// the scene the planes hold, from the physical values of its bands over the window they hold
// (scene/spectral_index_source.h), into m_result on the dialog's fixed scale (LOW to grey 0, HIGH
// to grey 255; -1,1 unless said); m_lastOp becomes OP_SPECTRAL_INDEX and the result is shown in
// grey. m_selBand stays as it is: an index reads several bands. While the scene is masked, its
// masked pixels take no part. Cancelling changes nothing; planes that are not a scene's, or an
// index the scene cannot give (a name whose bands it lacks, an expression that is none, bands
// without a product's metadata): a message box says why, and nothing changes.
#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "dialogs/spectral_index_dlg.h"
#include "display/plane_display.h"
#include "ops/operations.h"
#include "platform/control_characters.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "scene/spectral_index_source.h"
#include "document/zandrel_doc.h"

namespace zandrel {
namespace {

constexpr const char* kErrorCaption = "Error";

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string SpectralIndexMessage(const std::string& expression, const std::string& reason) {
  return "Cannot compute the index \"" + EscapeControlCharacters(expression) + "\":\n" + EscapeControlCharacters(reason);
}

void ComputeSpectralIndexCommand(CWnd& view, CZandrelDoc& document) {
  CSpectralIndexDlg dialog;
  if (document.m_index) {
    dialog.m_expression = document.m_index->expression;
    dialog.m_scale = IndexScaleText(document.m_index->scale);
  }
  if (dialog.DoModal() != IDOK) return;
  const std::string expression = Trimmed(dialog.m_expression);
  if (!document.m_scene) {
    view.MessageBox(SpectralIndexMessage(expression, kIndexNeedsScene), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  IndexRequest request;
  request.scene = document.m_scene->request;
  request.scene.window = document.m_scene->window;
  request.expression = expression;
  request.scale = dialog.Scale();
  if (document.ActiveMask() != nullptr) request.maskFlags = document.m_mask.flags;
  SetCursor(SystemCursor::Wait);
  SceneLoadProgress progress;
  std::optional<std::variant<IndexResult, SceneLoadError>> computed;
  TheWindowSystem().RunWithProgress(
      "Computing " + expression + "...", [&] { computed.emplace(ComputeSpectralIndex(request, &progress)); },
      [&] { return progress.Fraction(); }, [&] { progress.Cancel(); });
  SetCursor(SystemCursor::Arrow);
  if (const SceneLoadError* error = std::get_if<SceneLoadError>(&*computed)) {
    if (error->cancelled) TheWindowSystem().SetStatusText("The index was not computed: the computation was cancelled.");
    else view.MessageBox(SpectralIndexMessage(expression, error->reason), kErrorCaption, MB_OK | MB_ICONERROR);
    return;
  }
  IndexResult& result = std::get<IndexResult>(*computed);
  std::copy(result.plane.begin(), result.plane.end(), document.m_result.begin());
  document.m_lastOp = OP_SPECTRAL_INDEX;
  document.m_index = CZandrelDoc::IndexState{expression, result.formula, request.scale, std::move(result.noValue),
                                             std::move(result.source)};
  ShowResult(view, document);
  TheWindowSystem().SetStatusText(result.formula + ": grey 0 is " + FormatDialogNumber(request.scale.low) +
                                  ", grey 255 is " + FormatDialogNumber(request.scale.high));
}

}  // namespace zandrel
