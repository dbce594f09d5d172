#pragma once

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/positional_options.hpp>

#include <ostrel/core/options_parser.h>

namespace ostrel::modules {

/// An `OptionsParser` with nothing hidden and no positional arguments: a
/// parser derived from it overrides only `getOptions` and `processOptions`.
class PlainOptionsParser : public OptionsParser {
 public:
  /// Empty: every option of this parser is shown in the help text.
  boost::program_options::options_description const& getHiddenOptions() final { return hidden_; }

  /// Empty: this parser takes no positional arguments.
  boost::program_options::positional_options_description const& getPositionalOptions() final {
    return positional_;
  }

 protected:
  PlainOptionsParser() = default;
  PlainOptionsParser(PlainOptionsParser const&) = default;
  PlainOptionsParser& operator=(PlainOptionsParser const&) = default;

 private:
  boost::program_options::options_description hidden_;
  boost::program_options::positional_options_description positional_;
};

}  // namespace ostrel::modules
