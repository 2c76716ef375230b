#pragma once
// Level files in folders: listing, name parts, and renames that never replace another file.
#include <filesystem>
#include <string>
#include <vector>

namespace Mahjong {

// The ".bytes" files directly in folder, by name. Throws when folder is not a folder.
std::vector<std::filesystem::path> LevelFilesIn(const std::filesystem::path& folder);
// The file name split at "_" (map_7_2_41.bytes gives map, 7, 2, 41.bytes).
std::vector<std::string> NameParts(const std::filesystem::path& path);
// Renames from to to; throws, changing nothing, when to is another existing file.
void MoveWithoutOverwrite(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace Mahjong
