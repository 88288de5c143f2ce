#pragma once
// Files replaced whole: write a temporary file in the same folder, flush it to storage, rename it
// over the old one, flush the folder. A kill at any moment leaves the old or the new file whole.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/FileRead.h"

namespace qb {

/// Replaces `path` with `bytes` atomically. On failure the old file is untouched, `error` says
/// why and false is returned. With `durable` false the data and the rename are not flushed to
/// storage at once (a killed process still leaves the old or the new file whole; a power cut may
/// not): the file is remembered and flushed by flushPendingFiles().
bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                     bool durable = true);
/// Where a write to `path` lands: the file a chain of symbolic links there ends at (`path` itself
/// when it is no link). A dangling chain ends at the missing file it names, a loop at its last link.
std::string writeTarget(const std::string& path);
/// Flushes every file written with durable = false, and its folder, to storage. The app calls it
/// when the game goes to the background, quits or loads a scene. Returns false if one failed.
bool flushPendingFiles();
/// Runs `fn` at the start of every flushPendingFiles (a writer that queues files hands them
/// over there, so the flush that follows covers them).
void addFlushHook(std::function<void()> fn);
/// Removes temporary files that a killed run left beside the files in `dir` (".<name>.tmp-*").
int removeStaleTempFiles(const std::string& dir);
/// The whole file, or nothing when it does not exist or cannot be read (`error` says which: ""
/// when nothing is there). Only a regular file of at most `maxBytes` is read (see FileRead.h).
std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr,
                                    std::size_t maxBytes = kMaxDataFileBytes);
/// Copies a file byte for byte, atomically at the destination.
bool copyFileAtomic(const std::string& from, const std::string& to, std::string* error = nullptr);
/// Flushes a folder's entries to storage (after renames).
bool syncFolder(const std::string& dir);
/// Creates a folder and its parents; true when it exists afterwards.
bool makeFolders(const std::string& dir);
/// Whether a file exists.
bool fileExists(const std::string& path);

}  // namespace qb
