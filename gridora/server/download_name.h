#pragma once

#include <string>
#include <string_view>

namespace gridora {

// The library's own files in the writable folder. A name taken from a server's address must
// never be one of them.
inline constexpr std::string_view kSaveFileName = "ztgames.sav";
// The list of pictures the image downloader saved, masked like the save file; the pictures are
// deleted when the manager goes.
inline constexpr std::string_view kDownloadListFileName = "kdownlist.lst";
// Downloaded pictures live in this folder of the writable folder, apart from the library's own
// files.
inline constexpr std::string_view kDownloadFolder = "downloads/";

// The save file, the download list, the settings store or one of the store's companions
// (-wal, -shm, -journal), in any case of letters.
bool isLibraryFileName(std::string_view name);

// The file name a picture downloaded from url is kept under: the part of the address behind its
// last "/", without "?query" or "#fragment". Empty (nothing is downloaded) when that part is
// empty, "." or "..", longer than a file name may be, holds a backslash, a control character or
// the download list's separator ",", or is one of the library's own names.
std::string safeDownloadName(std::string_view url);

}  // namespace gridora
