#include <ostrel/settings/xml_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace ostrel::utils {

namespace {

namespace fs = std::filesystem;
using boost::property_tree::xml_parser_error;

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// A character the XML reader takes into an element name (or an end tag's).
bool isNameChar(char c) { return c != '\0' && !isXmlSpace(c) && c != '/' && c != '>' && c != '?'; }

/// A character the XML reader takes into an attribute name.
bool isAttributeNameChar(char c) { return isNameChar(c) && c != '<' && c != '=' && c != '!'; }

/// Offset of the first start tag that opens an element deeper than `limit`,
/// if any. The scan splits the text into markup exactly as the property
/// tree's XML reader does (its rules for names, quoted attribute values,
/// comments, CDATA sections, processing instructions, DOCTYPE with its
/// bracketed subset, other "<!" declarations and the end of the text at the
/// first NUL), so the depth it counts is the depth the reader recurses to:
/// an approximate scan would let crafted markup, such as a quote in an
/// element name, hide levels from the count. Where the reader would stop at
/// malformed markup the scan stops too and leaves the error to the reader.
std::optional<std::size_t> startBeyondDepth(std::string_view text, std::size_t limit) {
  text = text.substr(0, text.find('\0'));
  auto const at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
  auto const startsWith = [&](std::size_t i, std::string_view prefix) {
    return i <= text.size() && text.compare(i, prefix.size(), prefix) == 0;
  };
  std::size_t i = startsWith(0, "\xEF\xBB\xBF") ? 3 : 0;
  // Moves `i` past the first `end` at or after `from`; false when there is none.
  auto const skipPast = [&](std::size_t from, std::string_view end) {
    std::size_t const stop = from <= text.size() ? text.find(end, from) : std::string_view::npos;
    i = stop == std::string_view::npos ? text.size() : stop + end.size();
    return stop != std::string_view::npos;
  };
  auto const skipSpace = [&] {
    while (isXmlSpace(at(i))) ++i;
  };

  std::size_t depth = 0;
  while (true) {
    if (depth == 0) {
      // Between top-level nodes only white space may stand.
      skipSpace();
      if (at(i) != '<') return std::nullopt;
    } else {
      i = text.find('<', i);  // character data ends at the next markup
      if (i == std::string_view::npos) return std::nullopt;
    }
    std::size_t const start = i;
    char const kind = at(i + 1);
    if (kind == '/' && depth > 0) {
      i += 2;
      while (isNameChar(at(i))) ++i;
      skipSpace();
      if (at(i) != '>') return std::nullopt;
      ++i;
      --depth;
    } else if (kind == '?') {
      // The XML declaration's text starts after "<?xml ", a processing
      // instruction's right after "<?".
      bool const declaration = (at(i + 2) == 'x' || at(i + 2) == 'X') &&
                               (at(i + 3) == 'm' || at(i + 3) == 'M') &&
                               (at(i + 4) == 'l' || at(i + 4) == 'L') && isXmlSpace(at(i + 5));
      if (!skipPast(i + (declaration ? 6 : 2), "?>")) return std::nullopt;
    } else if (kind == '!') {
      if (startsWith(i + 2, "--")) {
        if (!skipPast(i + 4, "-->")) return std::nullopt;
      } else if (startsWith(i + 2, "[CDATA[")) {
        if (!skipPast(i + 9, "]]>")) return std::nullopt;
      } else if (startsWith(i + 2, "DOCTYPE") && isXmlSpace(at(i + 9))) {
        // Ends at the first '>' outside brackets.
        i += 10;
        int brackets = 0;
        for (; i < text.size() && (brackets > 0 || text[i] != '>'); ++i) {
          brackets += text[i] == '[' ? 1 : text[i] == ']' && brackets > 0 ? -1 : 0;
        }
        if (i == text.size()) return std::nullopt;
        ++i;
      } else if (!skipPast(i + 2, ">")) {
        return std::nullopt;
      }
    } else {
      ++i;
      std::size_t const name = i;
      while (isNameChar(at(i))) ++i;
      if (i == name) return std::nullopt;
      skipSpace();
      while (isAttributeNameChar(at(i))) {
        while (isAttributeNameChar(at(i))) ++i;
        skipSpace();
        if (at(i) != '=') return std::nullopt;
        ++i;
        skipSpace();
        char const quote = at(i);
        if (quote != '"' && quote != '\'') return std::nullopt;
        if (!skipPast(i + 1, std::string_view(&quote, 1))) return std::nullopt;
        skipSpace();
      }
      if (at(i) == '>') {
        ++i;
        if (++depth > limit) return start;
      } else if (at(i) == '/' && at(i + 1) == '>') {
        i += 2;
      } else {
        return std::nullopt;
      }
    }
  }
}

std::string readWholeFile(std::string const& fileName) {
  std::error_code ignored;
  std::ifstream in;
  if (!fs::is_directory(fileName, ignored)) {
    in.open(fileName, std::ios::binary);
  }
  if (!in.is_open()) {
    throw xml_parser_error("cannot open file", fileName, 0);
  }
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) {
    throw xml_parser_error("read error", fileName, 0);
  }
  return std::move(content).str();
}

/// 0666 less the process umask, read without changing it (changing the
/// umask to read it would race with other threads creating files).
mode_t newFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    }
  }
  mode_t const mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

[[noreturn]] void throwSystemError(std::string const& fileName, int error) {
  throw xml_parser_error(std::strerror(error), fileName, 0);
}

void writeAll(int fd, std::string const& text, std::string const& fileName) {
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t const n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwSystemError(fileName, errno);
    }
    written += static_cast<std::size_t>(n);
  }
}

/// Removes the temporary file unless it was renamed into place.
struct TemporaryFile {
  std::string path;
  int fd = -1;
  bool committed = false;
  ~TemporaryFile() {
    if (fd >= 0) ::close(fd);
    if (!committed) ::unlink(path.c_str());
  }
};

}  // namespace

void readXmlFile(std::string const& fileName, boost::property_tree::ptree& tree, int flags) {
  std::string const text = readWholeFile(fileName);
  if (auto const start = startBeyondDepth(text, MAX_XML_NESTING_DEPTH)) {
    auto const line = 1 + std::count(text.begin(), text.begin() + *start, '\n');
    throw xml_parser_error(
        "elements are nested deeper than " + std::to_string(MAX_XML_NESTING_DEPTH) + " levels",
        fileName, static_cast<unsigned long>(line));
  }
  boost::property_tree::ptree parsed;
  std::istringstream stream(text);
  try {
    boost::property_tree::read_xml(stream, parsed, flags);
  } catch (xml_parser_error const& error) {
    throw xml_parser_error(error.message(), fileName, error.line());
  }
  tree.swap(parsed);
}

void writeXmlFile(std::string const& fileName, boost::property_tree::ptree const& tree) {
  std::ostringstream text;
  boost::property_tree::write_xml(
      text, tree, boost::property_tree::xml_writer_make_settings<std::string>(' ', 4, "utf-8"));
  std::string const content = std::move(text).str();

  std::error_code error;
  fs::file_status const status = fs::status(fileName, error);
  if (fs::is_directory(status)) {
    throwSystemError(fileName, EISDIR);
  }
  // Paths under /dev and /proc (such as /dev/stdout) name an open stream,
  // even when it leads to a regular file: replacing that file by rename would
  // cut the stream off from it.
  bool const streamPath = fileName.rfind("/dev/", 0) == 0 || fileName.rfind("/proc/", 0) == 0;
  if (streamPath || (fs::exists(status) && !fs::is_regular_file(status))) {
    // A device or pipe cannot be replaced by rename: write to it directly,
    // appending so that a stream leading to a regular file is not truncated.
    std::ofstream out(fileName, std::ios::binary | std::ios::app);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) {
      throw xml_parser_error("write error", fileName, 0);
    }
    return;
  }

  // Replace what a symbolic link points at, not the link itself.
  fs::path target = fileName;
  if (fs::is_symlink(fs::symlink_status(target, error))) {
    fs::path const resolved = fs::weakly_canonical(target, error);
    if (!error) target = resolved;
  }
  mode_t const mode =
      fs::exists(status) ? static_cast<mode_t>(status.permissions()) : newFileMode();

  fs::path const folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  TemporaryFile temporary;
  // mkstemp replaces the six trailing 'X' characters of the template.
  temporary.path =
      (folder / ("." + target.filename().string() + "." + std::string(6, 'X'))).string();
  std::vector<char> name(temporary.path.begin(), temporary.path.end());
  name.push_back('\0');
  temporary.fd = ::mkstemp(name.data());
  if (temporary.fd < 0) {
    temporary.committed = true;  // nothing was created
    throwSystemError(fileName, errno);
  }
  temporary.path = name.data();

  writeAll(temporary.fd, content, fileName);
  if (::fchmod(temporary.fd, mode) != 0 || ::fsync(temporary.fd) != 0) {
    throwSystemError(fileName, errno);
  }
  int const fd = temporary.fd;
  temporary.fd = -1;
  if (::close(fd) != 0) {
    throwSystemError(fileName, errno);
  }
  if (::rename(temporary.path.c_str(), target.c_str()) != 0) {
    throwSystemError(fileName, errno);
  }
  temporary.committed = true;
}

}  // namespace ostrel::utils
