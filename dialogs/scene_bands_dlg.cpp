#include "dialogs/scene_bands_dlg.h"

#include "platform/resources.h"
#include "scene/sensors.h"
#include "res/resource_ids.h"

namespace zandrel {
namespace {

// The entries every plane's combo box suggests: a black plane, then each band by the name a band
// list takes for it (its sensor name where it has one, else its number).
std::vector<std::string> PlaneEntries(const SceneDescription& description) {
  std::vector<std::string> entries = {kNoSourceBand};
  for (const SourceBandDescription& band : description.bands) {
    const bool named = !description.sensor.empty() && !band.name.empty();
    entries.push_back(named ? band.name : std::to_string(band.number));
  }
  return entries;
}

// The sensor that a Landsat product id at the start of a file's name names ("LE07_..." is
// Landsat 7 ETM+); nothing for other names.
const Sensor* ProductSensor(const std::string& file) {
  struct Product {
    const char* prefix;
    const char* spacecraft;
    const char* sensor;
  };
  constexpr Product kProducts[] = {{"LC08", "LANDSAT_8", "OLI_TIRS"}, {"LC09", "LANDSAT_9", "OLI_TIRS"},
                                   {"LE07", "LANDSAT_7", "ETM"},      {"LT05", "LANDSAT_5", "TM"},
                                   {"LT04", "LANDSAT_4", "TM"},       {"LM05", "LANDSAT_5", "MSS"},
                                   {"LM04", "LANDSAT_4", "MSS"}};
  for (const Product& product : kProducts)
    if (file.rfind(product.prefix, 0) == 0) return FindLandsatSensor(product.spacecraft, product.sensor);
  return nullptr;
}

// A band's name as the sensor table writes it: GDAL's description of a band in a Landsat
// product's file ("6_VCID_1", "B6_VCID_1") is the table's band of that name, with its "B".
std::string ShownBandName(const SceneDescription& description, const SourceBandDescription& band) {
  if (band.name.empty() || !description.sensor.empty()) return band.name;
  if (const Sensor* sensor = ProductSensor(band.file))
    for (const std::string& name : {band.name, "B" + band.name})
      if (const SensorBand* known = FindSensorBand(*sensor, name)) return std::string(known->name);
  return band.name;
}

// The band that a plane's entry names, as a load finds it: by number, or by name.
const SourceBandDescription* EntryBand(const SceneDescription& description, const std::string& entry) {
  for (const SourceBandDescription& band : description.bands)
    if (entry == std::to_string(band.number) || (!band.name.empty() && entry == band.name)) return &band;
  return nullptr;
}

std::string JoinedBands(const std::array<std::string, kBandCount>& planes) {
  std::string text;
  // Only the first plane goes without a leading comma, so planes 4, 3 and 0 start the text
  // "4,3,0".
  for (std::size_t k = 0; k < planes.size(); ++k) text += (k == 0 ? "" : ",") + planes[k];
  return text;
}

}  // namespace

std::string SceneWindowText(const SceneWindow& window) {
  return std::to_string(window.x) + "," + std::to_string(window.y) + "," + std::to_string(window.size);
}

std::string SceneStretchText(const SceneStretch& stretch) {
  return FormatDialogNumber(stretch.low) + "," + FormatDialogNumber(stretch.high);
}

CSceneBandsDlg::CSceneBandsDlg(const SceneDescription& description)
    : CDialog(*FindDialogTemplate(IDD_SCENE_BANDS)), description_(description) {
  for (int k = 0; k < kBandCount; ++k)
    m_planes[k] = static_cast<std::size_t>(k) < description.defaultBands.size() ? description.defaultBands[k]
                                                                                  : kNoSourceBand;
  m_window = description.defaultWindow.size > 0 ? SceneWindowText(description.defaultWindow) : "";
  // Byte bands are taken as they are unless a stretch is typed: for a source with Byte bands the
  // box starts empty, so that OK keeps them so.
  bool anyByte = false;
  for (const SourceBandDescription& band : description.bands) anyByte = anyByte || band.type == "Byte";
  m_stretch = anyByte ? std::string() : SceneStretchText(SceneStretch{});
  prefilledStretch_ = m_stretch;
}

void CSceneBandsDlg::OnInitDialog() {
  std::vector<std::string> rows;
  for (const SourceBandDescription& band : description_.bands) {
    SourceBandDescription shown = band;
    shown.name = ShownBandName(description_, band);
    rows.push_back(SourceBandLine(shown));
  }
  Controls().SetListItems(IDC_SCENE_SOURCE, rows);
  const std::vector<std::string> entries = PlaneEntries(description_);
  for (int k = 0; k < kBandCount; ++k) Controls().SetComboItems(IDC_SCENE_PLANE1 + k, entries);
}

void CSceneBandsDlg::DoDataExchange(CDataExchange* pDX) {
  for (int k = 0; k < kBandCount; ++k) DDX_Text(pDX, IDC_SCENE_PLANE1 + k, m_planes[k]);
  DDX_Text(pDX, IDC_SCENE_WINDOW, m_window);
  DDX_Text(pDX, IDC_SCENE_STRETCH, m_stretch);
  if (!pDX->m_bSaveAndValidate || pDX->Failed()) return;
  std::string error;
  std::vector<std::string> bands;
  SceneWindow window;
  SceneStretch stretch;
  if (!ParseSceneBands(JoinedBands(m_planes), bands, error)) {
    pDX->Fail(error, IDC_SCENE_PLANE1);
    return;
  }
  // A band whose file is missing cannot be read: the user chooses another for its plane.
  for (int k = 0; k < kBandCount; ++k) {
    const SourceBandDescription* band = bands[k] == kNoSourceBand ? nullptr : EntryBand(description_, bands[k]);
    if (band == nullptr || !band->type.empty()) continue;
    pDX->Fail("Plane " + std::to_string(k + 1) + ": band " + bands[k] + " is missing (" + band->file +
                  " cannot be opened). Choose another band, or 0 for a black plane.",
              IDC_SCENE_PLANE1 + k);
    return;
  }
  if (!m_window.empty() && !ParseSceneWindow(m_window, window, error)) {
    pDX->Fail(error, IDC_SCENE_WINDOW);
  } else if (!m_stretch.empty() && !ParseSceneStretch(m_stretch, stretch, error)) {
    pDX->Fail(error, IDC_SCENE_STRETCH);
  }
}

SceneRequest CSceneBandsDlg::Request(const std::vector<std::string>& files) const {
  SceneRequest request;
  request.files = files;
  std::string error;
  ParseSceneBands(JoinedBands(m_planes), request.bands, error);
  if (!m_window.empty()) {
    SceneWindow window;
    if (ParseSceneWindow(m_window, window, error)) request.window = window;
  }
  // A stretch counts as asked for once the box holds another text than it started with.
  if (!m_stretch.empty() && ParseSceneStretch(m_stretch, request.stretch, error))
    request.stretch.given = m_stretch != prefilledStretch_;
  return request;
}

}  // namespace zandrel
