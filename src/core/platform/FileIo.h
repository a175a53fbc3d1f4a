// Reading and writing files through descriptors: the system's own on POSIX
// systems, the C runtime's (each wrapping a Windows file handle) on Windows.
// The callers never see the difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace marovel {

// Opens an existing file for reading; others may read and write it
// meanwhile. Never blocks on a FIFO or device. -1 when it cannot be opened.
int OpenForReading(const std::string& path);

// A second descriptor of the same open file, -1 on failure.
int DuplicateDescriptor(int fd);

// True, with its size, when fd is a regular file (not a folder, FIFO,
// device or pipe).
bool RegularFileSize(int fd, uint64_t& size);

// Reads up to n bytes at offset without moving any shared position; answers
// the count (0 at the end of the file), -1 on error. Interrupted reads are
// taken up again.
int64_t ReadAt(int fd, void* buf, size_t n, uint64_t offset);

// Writes all n bytes at the current position; false when they could not
// all be written.
bool WriteAll(int fd, const void* data, size_t n);

// Asks the system to start putting the given range of what has been written
// on the disk, so that a later flush has little left to wait for. A hint:
// may do nothing.
void HintWriteBack(int fd, uint64_t offset, uint64_t size);

// False when the system reported an error while closing.
bool CloseDescriptor(int fd);

}  // namespace marovel
