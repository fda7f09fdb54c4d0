// Folders made for one test: a fresh folder under the temporary directory, removed with all it
// holds when the test ends, the same made the current directory meanwhile, and the reading of a
// whole file back.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace testing_support {

// Makes a fresh, empty folder under the temporary directory, its name beginning with
// `prefix`; returns its path.
inline std::string FreshFolder(const std::string& prefix = "annuario-") {
  // Names are tried until one is new: making a folder fails where one is there already, so two
  // runs at once never share one.
  auto seed =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(seed % 1000000007ULL));
    if (std::filesystem::create_directory(candidate)) return candidate.string();
  }
  throw std::runtime_error("no fresh folder could be made");
}

// A fresh, empty folder that lives as long as the object.
class ScratchFolder {
 public:
  ScratchFolder() : path_(FreshFolder()) {}
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A folder made for one test and made the current directory until the test ends.
class TempDir {
 public:
  TempDir() : path_(scratch_.path()), old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path_);
  }
  ~TempDir() { std::filesystem::current_path(old_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `bytes` to the file `name` in the folder.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
  }

 private:
  ScratchFolder scratch_;
  std::filesystem::path path_;
  std::filesystem::path old_;
};

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testing_support
