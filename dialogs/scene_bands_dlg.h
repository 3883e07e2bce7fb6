// IDD_SCENE_BANDS: Open Scene's band dialog. It lists the source's bands (number, name, file,
// type, resolution, wavelengths) and asks which one fills each of the seven planes (a band
// number, a band name, or 0 for a black plane), the window (X,Y,SIZE in pixels of the finest
// band; empty for the largest square centred in it) and the stretch (LOW,HIGH percentiles), each
// prefilled with what a load takes by default (the stretch box empty where the source has Byte
// bands, which are taken as they are unless a stretch is typed). OK refuses values that a load
// would refuse to read as they stand, with the reason, and the dialog stays open.
#pragma once
#include <array>
#include <string>

#include "kernels/plane.h"
#include "platform/dialog.h"
#include "scene/scene_description.h"
#include "scene/scene_request.h"

namespace zandrel {

class CSceneBandsDlg : public CDialog {
 public:
  explicit CSceneBandsDlg(const SceneDescription& description);

  std::array<std::string, kBandCount> m_planes;
  std::string m_window;
  std::string m_stretch;

  // The load the values ask for, of these files; the values passed OK's checks.
  SceneRequest Request(const std::vector<std::string>& files) const;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  const SceneDescription& description_;
  std::string prefilledStretch_;
};

// The text of a window and of a stretch, as the dialog shows them.
std::string SceneWindowText(const SceneWindow& window);
std::string SceneStretchText(const SceneStretch& stretch);

}  // namespace zandrel
