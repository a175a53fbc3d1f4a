/*
 * Loads convert's inputs one at a time into a workspace and accepts only what was read as KML or
 * KMZ. Standard input has to be read into memory before it is loaded, since Load is const and
 * works from that buffer. Each load of it writes the bytes to a new temporary file, reads that
 * file by name and removes it.
 */
#include "ConvertInputs.h"

#include <cstdio>

#include "CliCommon.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"

namespace marovel {

namespace {

bool Accepted(const TLoadOutcome& outcome) {
  return !outcome.Failed() && outcome.Status != TLoadStatus::NotKmlOrKmz;
}

}  // namespace

void TConvertInputs::ReadStandardInput() {
  if (StdinRead_) return;
  StdinRead_ = true;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) Stdin_.append(buffer, n);
}

bool TConvertInputs::Load(TWorkspace& workspace, const std::string& input,
                          TPrintedMessages& messages) const {
  workspace.ReplaceTree(nullptr);
  if (input == "-") return LoadStandardInput(workspace, messages);
  const TLoadOutcome outcome = workspace.Read(input, workspace.Tree());
  if (outcome.Status == TLoadStatus::NotKmlOrKmz)
    messages.PrintAboutFile(input, "not a KML or KMZ file");
  return Accepted(outcome);
}

bool TConvertInputs::LoadStandardInput(TWorkspace& workspace, TPrintedMessages& messages) const {
  // With position 0, rfind tests the very start only, so a long input is not searched through.
  const bool kmz = Stdin_.rfind("PK\x03\x04", 0) == 0;
  const TLoadEnvironment& env = workspace.LoadSettings;
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string path;
  int fd = -1;
  // A name already taken leads to another draw, at most 100 in all; any other failure ends the
  // loop at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    path = env.TempFolder + "marovel-stdin-";
    // The array's closing null is left out: 37 bytes less 1 gives 36 characters to draw from.
    for (int i = 0; i < 8; ++i) path += kLetters[(*env.Random)() % (sizeof kLetters - 1)];
    path += kmz ? ".kmz" : ".kml";
    bool exists = false;
    fd = CreateNewFile(path, TNewFile::Named, exists);
    if (fd < 0 && !exists) break;
  }
  if (fd < 0) {
    ShowMessage(messages, "Cannot open file", IconError);
    return false;
  }
  const bool written = WriteAll(fd, Stdin_.data(), Stdin_.size());
  const bool closed = CloseDescriptor(fd);
  bool ok = false;
  // Closing counts as well, because a write error may be reported only then.
  if (!written || !closed) {
    ShowMessage(messages, "Cannot open file", IconError);
  } else {
    ok = Accepted(workspace.Read(path, workspace.Tree()));
  }
  RemoveFile(path);
  return ok;
}

}  // namespace marovel
