// A file written safely over another: the new content goes into a new file
// beside the target, which is flushed to the disk and only then takes the
// target's place in one step. Until then an existing target stays as it was;
// a save that fails at any step leaves it so and removes the new file.
#pragma once

#include <string>

namespace marovel {

class TSafeSaveFile {
 public:
  TSafeSaveFile() = default;
  // Removes the new file unless it was put in place.
  ~TSafeSaveFile();
  TSafeSaveFile(const TSafeSaveFile&) = delete;
  TSafeSaveFile& operator=(const TSafeSaveFile&) = delete;

  // Creates the new file for fileName. False when fileName is a folder or
  // has no name part, or when its folder takes no new file.
  //
  // POSIX systems: the new file has no name while it is written (O_TMPFILE),
  // so that a save killed half-way leaves nothing behind; where the file
  // system refuses that, it is a hidden file named after fileName. A new
  // target gets the mode 0666 less the umask, a replaced one keeps its
  // permission bits, and a link to a file keeps leading to it.
  // Windows: a hidden file named after fileName, which a save killed
  // half-way leaves behind. A read-only target is refused.
  bool Create(const std::string& fileName);

  // The new file, open for writing.
  int Fd() const { return Fd_; }

  // Flushes the new file to the disk and puts it in the target's place. False
  // when any step failed (on Windows, for one, a target that another program
  // holds open without sharing it): the target is then as it was.
  bool Commit();

  // Whether new files may be unnamed while written (POSIX only); true at
  // start. Tests turn it off to take the road of file systems that refuse
  // such files.
  static void AllowUnnamed(bool allowed);

 private:
  int Fd_ = -1;
  std::string Target_;    // the file that is replaced
  std::string Path_;      // the new file's name, empty while it has none
  bool InPlace_ = false;  // the new file has taken the target's place
};

}  // namespace marovel
