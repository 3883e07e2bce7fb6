// The one view. Almost all of the program's behaviour is in its command handlers, which work
// on the document's public members and draw into the client area.
#pragma once
#include <cstdint>
#include <span>

#include "display/histogram.h"
#include "platform/window.h"
#include "scene/scene_request.h"
#include "scene/zandrel_doc.h"

namespace zandrel {

class CZandrelView : public CView {
 public:
  CZandrelDoc* GetDocument() const { return static_cast<CZandrelDoc*>(CView::GetDocument()); }

  // Grey pictures and the view's reset.
  void ShowBand(int k);
  void ShowResult();
  void ResetWindow();

  // Histograms.
  void ShowBandHistogram(int k);
  void PlotHistogram(const Histogram256& counts, std::int32_t minCount, std::int32_t maxCount);
  // Counts m_result with ResultHistogram and plots it with PlotHistogram, as every operation
  // does to show its result's histogram.
  void PlotResultHistogram();

  // Colour composites and the Optimum Index Factor.
  void ChooseChannels();
  void ShowComposite(int red, int green, int blue);
  void OifAllBands();
  void OifWithoutBand6();

  // Operations: the "Histogram" or computing command of each.
  void StartRadiometricCorrection();
  void InvertBand();
  void DensitySlice();
  void DensitySliceHistogram();
  void StartContrastEnhancement();
  void TransferDivN();
  void TransferPowN();
  void TransferLog();
  void TransferExpN();
  void FilterMean();
  void FilterMedian();
  void FilterWeightedMedian();
  void FilterMinimum();
  void FilterMaximum();
  void EqualizeHistogram();
  // Every "Display Picture" command: draws m_result only while m_lastOp holds op.
  void DisplayResultOf(OpCode op);

  // Histogram picking and its click actions.
  void OnLButtonUp(unsigned flags, CPoint point) override;
  std::int32_t PickGreyValue(int x) const;
  void ApplyRadiometricCorrection(std::int32_t g);
  void PickContrastMinimum(std::int32_t g, int x);
  void ApplyContrastStretch(std::int32_t g);

  // The context menu: menu 137's "Menu 0" at a screen point.
  void OnContextMenu(CPoint screenPoint) override;
  // The view's print command: the print dialog, then a page on which nothing is drawn.
  void OnFilePrint();

  // Files dropped on the view load as a scene, with the load settings the drop carries.
  void OnDropFiles(const FileDrop& drop) override;
  // Loads a scene into the planes; on failure a message box says why and nothing changes.
  void LoadScene(const SceneRequest& request);

  std::int32_t m_pickedMin = 0;
  std::int32_t m_pickedMax = 0;

 protected:
  bool OnViewCommand(unsigned id, CommandAction action) override;
};

}  // namespace zandrel
