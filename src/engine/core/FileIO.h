#pragma once
// Whole-file reading and writing shared by every store: reads check for a regular file, writes replace the
// file atomically, and damaged files are kept aside instead of overwritten. Errors name the path.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace Mahjong {

struct FileIO {
  // Files of the data folder are small; a larger one is damaged (or a link to something endless).
  static constexpr std::uintmax_t DefaultReadLimit = 64u << 20;
  // Damaged copies kept of one file; past that the oldest is replaced.
  static constexpr int MaxDamagedCopies = 20;

  // The whole file. Only a regular file is read (a FIFO, a device or a folder is refused without
  // waiting on it), and only up to maxBytes: a larger file is an error naming its size.
  static std::vector<std::uint8_t> LoadFile(const std::filesystem::path& path,
                                            std::uintmax_t maxBytes = DefaultReadLimit);
  // Whether something that is not a regular file (a folder, a FIFO, a device, a dangling or looping
  // link) sits at path; false when nothing is there or it is a regular file (or a link to one).
  static bool IsSpecial(const std::filesystem::path& path);
  // How far a write goes before it takes the file's name. Durable: the bytes are flushed to the disk
  // first, so that the file survives a crash of the machine (what a player or a designer made). Atomic:
  // only the rename, for files that are made again from their seed (a batch writes thousands, and each
  // flush waits for the disk): a killed program still leaves the old file or the whole new one.
  enum class WriteMode { Durable, Atomic };
  // Replaces the file atomically: a temporary file in the same folder is written, flushed to disk (when
  // Durable) and renamed over the path, so a crash or a full disk leaves the old file whole.
  static void WriteToFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                          WriteMode mode = WriteMode::Durable);
  static void SaveFile(const std::filesystem::path& path, std::string_view text);
  // Removes the temporary files that writes of processes no longer running left in folder (a crash in
  // the middle of a write); returns how many.
  static int RemoveLeftoverTemps(const std::filesystem::path& folder);
  // Renames a damaged file (or whatever else sits at path) to "{name}.damaged-{n}" beside it, so that
  // nothing writes over its bytes, and returns the new path. The first free n of 1 to MaxDamagedCopies
  // is taken; when all are taken the oldest copy is replaced, so the names never run out.
  static std::filesystem::path KeepAside(const std::filesystem::path& path);

  // For tests of failing disks and of kills: called before every atomic write and every move aside
  // (on whichever thread writes) with its number (from 1) and path; an errno it returns fails that write as
  // the disk would (ENOSPC, EROFS), 0 lets it go on. Null removes it.
  using FaultHook = std::function<int(int, const std::filesystem::path&)>;
  static void SetFaultHook(FaultHook hook);
  // Installs a fault hook from a description such as "kill:7" (the process kills itself before write 7),
  // "full:3" (write 3 and later fail as on a full disk) or "readonly:1"; false when it does not read.
  static bool InstallFault(std::string_view description);
};

}  // namespace Mahjong
