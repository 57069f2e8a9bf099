#pragma once
#include <QString>

// Files only their owner may read: the data folders and databases of both programs.
namespace qv::files {

// Creates `path` and its missing parents, each new folder for the owner only (0700); true when it is
// a folder afterwards. Folders that exist keep their rights.
bool makePrivateFolder(const QString& path);
// Creates an empty file for the owner only (0600) unless it exists; false when it can do neither.
bool createPrivateFile(const QString& path);

} // namespace qv::files
