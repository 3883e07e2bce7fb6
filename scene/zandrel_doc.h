// The one document: the seven band planes, the result plane and the codes and flags that
// commands share. The planes are allocated once with the document and never copied, resized
// or freed before exit.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/window.h"
#include "kernels/plane.h"
#include "scene/op_code.h"
#include "scene/scene_georeference.h"

namespace zandrel {

struct Histogram256;

class CZandrelDoc : public CDocument {
 public:
  CZandrelDoc();

  bool OnNewDocument() override;
  void Serialize(bool storing, std::FILE* file) override;

  // File Open: reads the seven band files one after another.
  void LoadBands();
  // Counts m_result; minCount is always 0.
  void ResultHistogram(Histogram256& counts, std::int32_t& minCount, std::int32_t& maxCount) const;

 private:
  // The eight planes in one allocation, made with the document: bands 1..7, then the result.
  std::unique_ptr<BandPlane[]> planes_;

 public:
  std::uint16_t m_lastOp = OP_NONE;
  std::uint8_t m_waitRadMin = 0;
  BandPlane* const m_band;  // band k is m_band[k - 1]
  BandPlane& m_result;
  std::uint16_t m_selBand = 0;
  std::uint8_t m_loaded[kBandCount] = {};
  std::uint8_t m_allLoaded = 0;
  std::string m_fileName;
  std::FILE* m_file = nullptr;
  std::uint8_t m_waitMin = 0;
  std::uint8_t m_waitMax = 0;
  // Where the planes lie on Earth while they hold a georeferenced scene; File Open drops it.
  std::optional<SceneGeoreference> m_sceneGeoreference;

 protected:
  bool OnDocumentCommand(unsigned id, CommandAction action) override;
};

}  // namespace zandrel
