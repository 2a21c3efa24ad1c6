// The three jobs of the zipper: listing, adding and deleting members.
#pragma once

#include <string>
#include <vector>

namespace standin {

enum class AddMode { Add, Freshen, Update };

struct AddRequest {
  std::string archive;
  std::vector<std::string> filespecs;  // files, directories or wildcards
  AddMode mode = AddMode::Add;
  int level = 6;             // deflate level; 0 stores
  bool recurse = false;      // -r
  bool storePaths = false;   // -p
  bool move = false;         // -m
};

// Each returns the program's exit code and has said why on failure.
int ListArchive(const std::string& archive);
int AddToArchive(const AddRequest& request);
int DeleteFromArchive(const std::string& archive, const std::vector<std::string>& filespecs);

}  // namespace standin
