// Real ZIP archives for the runs: small ones made by InfoZIP's zip from
// files on disk, large ones written with libzip.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kestro_xvfb {

// Writes each name as a file (its own name as content) in a fresh folder
// beside the archive, then runs "zip -q archive names..." there, so the
// members stand in the order given. False with the reason.
bool MakeZipWithZip(const std::string& archive, const std::vector<std::string>& names,
                    std::string& error);

// The same with the members' contents given: (name, bytes) in archive order.
bool MakeZipWithContents(const std::string& archive,
                         const std::vector<std::pair<std::string, std::string>>& members,
                         std::string& error);

// The name of member i of count in a large archive: folders of a thousand
// members, blanks in every name; the last one's name is longer than the
// others', so that it can be told from them on the screen.
std::string LargeMemberName(long i, long count);

// count stored members named by LargeMemberName, written with libzip in a
// child process (so that its memory is not this process's).
bool MakeLargeZip(const std::string& archive, long count, std::string& error);

}  // namespace kestro_xvfb
