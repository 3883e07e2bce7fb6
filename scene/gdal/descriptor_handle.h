// GDAL's file handle over a descriptor that the scene rule checked (regular_file.h): reads only,
// through a small buffer for the many short reads of headers, straight into the caller's memory
// for blocks. A read on a thread whose load was cancelled fails at once, so that the readers stop
// at their next read of a file, whatever GDAL is doing between its progress reports.
#pragma once
#include <cpl_vsi_virtual.h>

#include <cstdint>
#include <vector>

#include "scene/gdal/regular_file.h"

namespace zandrel::gdal {

class DescriptorHandle final : public VSIVirtualHandle {
 public:
  explicit DescriptorHandle(FileDescriptor file);

  int Seek(vsi_l_offset offset, int whence) override;
  vsi_l_offset Tell() override { return offset_; }
  size_t Read(void* buffer, size_t size, size_t count) override;
  size_t Write(const void* buffer, size_t size, size_t count) override;
  int Eof() override { return eof_ ? 1 : 0; }
  int Close() override;
  bool HasPRead() const override { return true; }
  size_t PRead(void* buffer, size_t size, vsi_l_offset offset) const override;

 private:
  // Up to `bytes` from `offset`, fewer only at the end of the file; -1 on an error.
  std::int64_t ReadAt(void* buffer, std::size_t bytes, vsi_l_offset offset) const;

  FileDescriptor file_;
  vsi_l_offset offset_ = 0;
  bool eof_ = false;
  std::vector<char> buffer_;
  vsi_l_offset bufferStart_ = 0;
  std::size_t bufferLength_ = 0;
};

}  // namespace zandrel::gdal
