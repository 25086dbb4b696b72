/*
 * Turns a command line into MakeOptions, and MakeOptions back into a command line. makeCommandLine
 * builds a table whose callbacks each check one value and store it through a reference to the
 * caller's options; its finish callback then judges the options together, once the values are in.
 * describeOptions goes the other way, and what it writes has to be accepted by those same
 * callbacks. The small helpers come in matching halves: number and readEscapes read what shortest
 * and the escaping in describeOptions write, while quoted protects words from the shell. An option
 * added to one side usually needs its counterpart on the other.
 */
#include "tools/make/make_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <memory>

#include "base/text.h"
#include "maker/picture.h"

namespace zelvane::tools::make {
namespace {

using base::failure;
using base::Status;

// A decimal number, or a fraction "A/B" of two.
std::optional<double> number(std::string_view text) {
  // The whole part must be used up: "12px" stops at 'p' and is refused, and so is an empty part,
  // as in "/3". from_chars takes no leading space or plus sign and ignores the locale, but it does
  // read "inf" and "nan", which is why isfinite is asked too.
  auto decimal = [](std::string_view part) -> std::optional<double> {
    double value = 0;
    const char* end = part.data() + part.size();
    const auto [stop, error] = std::from_chars(part.data(), end, value);
    if (part.empty() || error != std::errc() || stop != end || !std::isfinite(value))
      return std::nullopt;
    return value;
  };
  // The split is at the first slash, so "1/2/3" fails because "2/3" is not a decimal. "1/3" gives
  // 0.333..., and a zero bottom is refused before the division. Two finite parts can still
  // overflow, 1e300/1e-300 giving infinity; the callers' range checks turn that down.
  if (const auto slash = text.find('/'); slash != text.npos) {
    const auto top = decimal(text.substr(0, slash)), bottom = decimal(text.substr(slash + 1));
    if (!top || !bottom || *bottom == 0) return std::nullopt;
    return *top / *bottom;
  }
  return decimal(text);
}

// "\n" is a line break and "\\" a backslash; any other backslash stays as it is.
std::string readEscapes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound on i + 1 keeps a lone backslash at the end of the text as it is. Both characters
    // of a pair are consumed together, so two backslashes followed by n give one backslash and the
    // letter n, not a line break.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
      out += text[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Why text (its escapes read) cannot be drawn, else empty: it is not UTF-8, or it holds a
// control character, which a font draws as a box or not at all. A line break is text's own.
std::string textFault(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = base::decodeUtf8(text, i);
    // A length of 0 marks bytes that do not decode. It has to end the loop here, since i moves on
    // by the length and would otherwise stand still.
    if (length == 0) return "--text is not UTF-8";
    // The two ranges are the controls below the space and those from DEL to 0x9F. A tab (0x09) is
    // therefore refused, while a line break passes, so escapes must be read before this check.
    if (code != '\n' && (code < 0x20 || (code >= 0x7F && code <= 0x9F)))
      return "--text holds a control character, " +
             std::string(text.substr(i, std::size_t(length))) +
             ", that cannot be drawn; a backslash and n start a new line";
    i += std::size_t(length);
  }
  return "";
}

// The shortest decimal that reads back as the very same number, so the note makes the same
// picture: 1/3 is 0.3333333333333333, 63.5 is 63.5.
std::string shortest(double value) {
  // The longest shortest form of a double, such as -2.2250738585072014e-308, has 24 characters, so
  // 32 are enough and the "0" is only a fallback.
  char buffer[32];
  const auto [end, failed] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return failed == std::errc() ? std::string(buffer, end) : std::string("0");
}

// A word of a command line as a shell reads it back: quoted when it needs to be.
std::string quoted(const std::string& word) {
  // This is a list of what may stay bare, so anything not thought of, including the bytes of
  // non-ASCII letters, gets quoted. An empty word needs quotes as well: without them it would
  // vanish and the option before it would take the next word as its value.
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789-_./=:,+") == std::string::npos)
    return word;
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

// The callbacks keep references to options and write to it while the line is being read, so
// options must outlive the returned CommandLine and must not be moved meanwhile. A value is
// checked before it is stored, except --text, which is stored first and then checked.
tools::CommandLine makeCommandLine(MakeOptions& options) {
  // Makes a callback for a number from low to high. The ends are included, except that a low of 0
  // means "above 0": --depth-of-field takes 1 but not 0, while --dpi takes 1. The reference into
  // is bound to the field of options itself, so it stays good after this lambda has returned.
  auto decimal = [](std::string_view option, double low, double high, const char* what,
                    double& into) {
    return [=, &into](std::string_view, std::string_view value) -> Status {
      const auto n = number(value);
      if (!n || *n < low || *n > high || (low == 0 && *n == 0))
        return failure(std::string(option) + " takes " + what + ", not '" + std::string(value) +
                       "'");
      into = *n;
      return {};
    };
  };
  // Shared between the --dots callback and finish, which both outlive this function, so a plain
  // local would be gone by the time they run. options.dots cannot serve instead, as "--dots bw"
  // leaves it at its default value.
  auto dotsGiven = std::make_shared<bool>(false);

  tools::CommandLine line;
  line.program = "zelvane-make";
  line.usage = kUsage;
  line.about = "Writes a single-image stereogram of depth maps, text or a 3D model as a PNG.";
  line.options = {
      {{"--depth"},
       "FILE",
       "a depth map: a PNG or a JPEG, white near and black far (PNG\n"
       "grey of 8 or 16 bits; colour counts by its brightness), fitted\n"
       "to the picture; several give an animated PNG, a frame each",
       [&options](std::string_view, std::string_view value) -> Status {
         // Names are appended, so the order on the command line becomes the order of the frames.
         if (value.empty()) return failure("--depth needs a file name");
         options.depthFiles.emplace_back(value);
         return {};
       }},
      {{"--far-white"},
       "",
       "white is far and black near instead",
       tools::takeFlag(options.farWhite)},
      {{"--text"},
       "TEXT",
       "text raised out of the dots; \\n starts a new line",
       [&options](std::string_view, std::string_view value) -> Status {
         // An empty TEXT still counts as given, because the test is whether the optional holds a
         // value and not whether the string has characters.
         if (options.text)
           return failure("--text may be given once: a backslash and n start a new line");
         options.text = readEscapes(value);
         if (std::string why = textFault(*options.text); !why.empty()) return failure(why);
         return {};
       }},
      {{"--model"},
       "FILE",
       "a 3D model: OBJ, STL, PLY, glTF (.gltf, .glb), seen from the\n"
       "front and filling the picture",
       tools::takeFileName(options.model)},
      {{"--view"},
       "YAW,PITCH",
       "turn the model first, in degrees: a positive yaw brings its front\n"
       "to the right, a positive pitch shows its top",
       [&options](std::string_view, std::string_view value) -> Status {
         // Split at the first comma: "30,-15" gives yaw 30 and pitch -15. With no comma both
         // halves are left empty, and "1,2,3" fails because "2,3" is not a number, so one check
         // below covers all the bad shapes. Each half may be a fraction.
         const auto comma = value.find(',');
         const auto yaw = comma == value.npos ? std::nullopt : number(value.substr(0, comma));
         const auto pitch = comma == value.npos ? std::nullopt : number(value.substr(comma + 1));
         if (!yaw || !pitch || std::abs(*yaw) > 3600 || std::abs(*pitch) > 3600)
           return failure("--view takes YAW,PITCH in degrees, 30,-15 say, not '" +
                          std::string(value) + "'");
         options.view.yawDeg = *yaw;
         options.view.pitchDeg = *pitch;
         // Recorded apart from the angles so that finish can tell --view was given whatever its
         // values, "0,0" included.
         options.viewGiven = true;
         return {};
       }},
      {{"--perspective"},
       "DEG",
       "seen in perspective with this field of view (default: orthographic)",
       decimal("--perspective", 0, maker::kMaxFieldOfViewDeg, "degrees above 0 and at most 170",
               options.view.perspectiveDeg)},
      {{"--depth-range"},
       "",
       "keep the model's true proportions: the planes span as much depth\n"
       "as the picture's height, instead of the model's own",
       tools::takeFlag(options.view.inProportion)},
      {{"--turn"},
       "N",
       "an animated PNG of N frames turning the model once round",
       tools::takeWholeNumber("--turn", 2, maker::kMaxTurnFrames,
                              [&options](long n) { options.view.turnFrames = int(n); })},
      {{"--save-depth"},
       "FILE",
       "also write the model's depth as a 16-bit grey PNG (with --turn,\n"
       "the first frame's)",
       tools::takePngName(options.saveDepth)},
      {{"--font"},
       "FILE",
       "the text's font (default DejaVu Sans Bold)",
       tools::takeFileName(options.font)},
      {{"--text-size"},
       "PX",
       "the letters' size in pixels (default: as large as fits inside the\n"
       "width that can show depth); made smaller where it would not fit",
       tools::takeWholeNumber("--text-size", 1, 16384,
                              [&options](long n) { options.textSize = int(n); })},
      {{"--size"},
       "WxH",
       "the picture's size (default: the first depth map's, 1920x1080\n"
       "for text and models); at most 16384 a side",
       [&options](std::string_view, std::string_view value) -> Status {
         // Only a lower-case x separates the sides. The limits are checked before the values are
         // narrowed to int below, and both sides are stored or neither is.
         const auto x = value.find('x');
         const auto w = x == value.npos ? std::nullopt : tools::wholeNumber(value.substr(0, x));
         const auto h = x == value.npos ? std::nullopt : tools::wholeNumber(value.substr(x + 1));
         if (!w || !h || *w < 1 || *h < 1 || *w > maker::kMaxSide || *h > maker::kMaxSide)
           return failure("--size takes WIDTHxHEIGHT in pixels, 1 to " +
                          std::to_string(maker::kMaxSide) + " a side (1920x1080 say), not '" +
                          std::string(value) + "'");
         options.width = int(*w);
         options.height = int(*h);
         return {};
       }},
      {{"--fit"},
       "HOW",
       "a depth map of another shape than the picture: contain (default:\n"
       "whole, the rest far), cover (filling it, the overflow cut off)\n"
       "or stretch",
       [&options](std::string_view, std::string_view value) -> Status {
         if (value == "contain")
           options.fit = maker::Fit::Contain;
         else if (value == "cover")
           options.fit = maker::Fit::Cover;
         else if (value == "stretch")
           options.fit = maker::Fit::Stretch;
         else
           return failure("--fit takes contain, cover or stretch, not '" + std::string(value) +
                          "'");
         return {};
       }},
      {{"--dpi"},
       "N",
       "the density it is shown or printed at (default 96)",
       decimal("--dpi", 1, 100000, "a number from 1 to 100000", options.viewing.dpi)},
      {{"--eyes"},
       "MM",
       "the distance between the viewer's eyes (default 63.5)",
       decimal("--eyes", 1, 1000, "millimetres from 1 to 1000", options.viewing.eyesMm)},
      {{"--depth-of-field"},
       "F",
       "how far the near plane lies from the far one, as a part of the\n"
       "way to the picture (default 1/3)",
       decimal("--depth-of-field", 0, 1, "a number above 0 and at most 1 (1/3 say)",
               options.viewing.depthOfField)},
      {{"--dots"},
       "KIND",
       "the random dots: bw (default), grey or colour",
       [&options, dotsGiven](std::string_view, std::string_view value) -> Status {
         // Both spellings are read, but describeOptions writes only "grey" and "colour".
         if (value == "bw")
           options.dots = maker::Dots::BlackWhite;
         else if (value == "grey" || value == "gray")
           options.dots = maker::Dots::Grey;
         else if (value == "colour" || value == "color")
           options.dots = maker::Dots::Colour;
         else
           return failure("--dots takes bw, grey or colour, not '" + std::string(value) + "'");
         *dotsGiven = true;
         return {};
       }},
      {{"--texture"},
       "FILE",
       "a PNG or a JPEG tiled across instead, repeating at the far plane",
       tools::takeFileName(options.texture)},
      {{"--cross-eyed"},
       "",
       "for viewers who cross their eyes (the default is wall-eyed)",
       tools::takeFlag(options.viewing.crossEyed)},
      {{"--no-marks"},
       "",
       "without the two guide marks at the top",
       tools::takeFlag(options.marks, false)},
      {{"--seed"},
       "N",
       "the dots' seed, 0 to 4294967295 (default: a fresh one, printed)",
       tools::takeWholeNumber("--seed", 0, 4294967295L,
                              [&options](long n) { options.seed = std::uint32_t(n); })},
      {{"--frame-ms"},
       "N",
       "an animation's time a frame (default 100)",
       tools::takeWholeNumber("--frame-ms", 1, 65535,
                              [&options](long n) { options.frameMs = int(n); })},
      {{"--fresh-dots"},
       "",
       "new dots for each frame of an animation (by default the dots\n"
       "stay where the depth does not change)",
       tools::takeFlag(options.freshDots)},
      {{"--oversample"},
       "N",
       "link the rows at N times the picture's width, 1 to 16, so that\n"
       "depth comes in steps of 1/N pixel (default " +
           std::to_string(maker::kDefaultOversample) + ")",
       tools::takeWholeNumber("--oversample", 1, maker::kMostOversample,
                              [&options](long n) { options.oversample = int(n); })},
      {{"--threads"},
       "N",
       "threads to make rows on (default: one a core)",
       tools::takeWholeNumber("--threads", 1, 256,
                              [&options](long n) { options.threads = int(n); })},
      {{"-o", "--output"}, "FILE", "the PNG to write", tools::takePngName(options.output)},
  };
  // Every input is named by an option, so a bare word is refused, with a hint for someone who
  // typed just a file name.
  line.operand = [](std::string_view operand) -> Status {
    return failure("unexpected argument '" + std::string(operand) +
                   "' (a depth map is given as --depth FILE, a model as --model FILE)");
  };
  line.finish = [&options, dotsGiven]() -> Status {
    // Counts kinds of source, not files: three --depth options add 1, the same as a single one.
    // The text counts by being set and the other two by not being empty.
    const int sources = int(options.text.has_value()) + int(!options.depthFiles.empty()) +
                        int(!options.model.empty());
    if (sources > 1) return failure("give one of --depth, --text and --model");
    if (sources == 0)
      return failure("nothing to show: give --depth FILE, --text TEXT or --model FILE");
    // Whether these options were given is read from the values they leave behind. That works
    // because --perspective refuses 0 and --turn starts at 2, so neither can leave a value that
    // looks unset. A new option meant for models only has to be added to this test.
    const bool modelOnly = options.viewGiven || options.view.perspectiveDeg > 0 ||
                           options.view.inProportion || options.view.turnFrames > 1 ||
                           !options.saveDepth.empty();
    if (modelOnly && options.model.empty())
      return failure(
          "--view, --perspective, --depth-range, --turn and --save-depth are for --model");
    if (!options.font.empty() && !options.text) return failure("--font is for --text");
    // Zero can stand for "not given", since --text-size accepts nothing below 1.
    if (options.textSize != 0 && !options.text) return failure("--text-size is for --text");
    if (options.farWhite && options.depthFiles.empty())
      return failure("--far-white is for depth maps");
    if (*dotsGiven && !options.texture.empty())
      return failure("give --dots or --texture, not both");
    if (options.output.empty()) return failure("no -o OUT.png given");
    // Has to come after the check for an empty output: with no --save-depth both names would be
    // empty there and this message would mislead. From here on an empty saveDepth cannot match.
    if (options.saveDepth == options.output)
      return failure("--save-depth needs a file of its own, not the picture's");
    return {};
  };
  return line;
}

// The seed and the size are passed in because those in options may be unset, when a fresh seed was
// drawn or the size came from elsewhere. The output name, --save-depth and --threads are left out
// of the note.
std::string describeOptions(const MakeOptions& options, std::uint32_t seed, int width, int height) {
  std::string line = "--seed " + std::to_string(seed) + " --size " + std::to_string(width) + "x" +
                     std::to_string(height) + " --eyes " + shortest(options.viewing.eyesMm) +
                     " --dpi " + shortest(options.viewing.dpi) + " --depth-of-field " +
                     shortest(options.viewing.depthOfField);
  // Just one of the two is written, because finish refuses --dots and --texture together and the
  // note would not be accepted with both.
  if (options.texture.empty()) {
    // Indexed by the value of maker::Dots, so the words must stay in the order of that enum, and a
    // new kind needs a word here as well as in the --dots callback.
    static constexpr const char* kDots[] = {"bw", "grey", "colour"};
    line += std::string(" --dots ") + kDots[int(options.dots)];
  } else {
    line += " --texture " + quoted(options.texture);
  }
  // From here on an option is mostly written only where it departs from its default. marks is the
  // reverse of the other flags, being on unless --no-marks was given.
  if (options.viewing.crossEyed) line += " --cross-eyed";
  if (!options.marks) line += " --no-marks";
  if (options.farWhite) line += " --far-white";
  if (options.fit != maker::Fit::Contain)
    line += options.fit == maker::Fit::Cover ? " --fit cover" : " --fit stretch";
  // A note without --oversample means the default in force when it is read back, so changing
  // kDefaultOversample changes what notes already written stand for. The same goes for the other
  // defaults left unsaid here.
  if (options.oversample != maker::kDefaultOversample)
    line += " --oversample " + std::to_string(options.oversample);
  // The frame time matters only for an animation, which comes from two or more depth maps or from
  // a turning model.
  if (options.depthFiles.size() > 1 || options.view.turnFrames > 1)
    line += " --frame-ms " + std::to_string(options.frameMs);
  if (options.freshDots) line += " --fresh-dots";
  for (const std::string& file : options.depthFiles) line += " --depth " + quoted(file);
  if (!options.model.empty()) {
    // The angles are written even when --view was not given. That is accepted on reading back, as
    // a model is always named beside them.
    line += " --model " + quoted(options.model) + " --view " + shortest(options.view.yawDeg) + "," +
            shortest(options.view.pitchDeg);
    // Zero stands for the orthographic view and must not be written out, because --perspective
    // refuses it.
    if (options.view.perspectiveDeg > 0)
      line += " --perspective " + shortest(options.view.perspectiveDeg);
    if (options.view.inProportion) line += " --depth-range";
    if (options.view.turnFrames > 1) line += " --turn " + std::to_string(options.view.turnFrames);
  }
  if (options.text) {
    // Undoes readEscapes one character at a time. Lines A and B become A\nB, while a real
    // backslash followed by n becomes two backslashes and n, so the two stay distinct. The quoting
    // comes afterwards, and since a backslash is not among quoted's bare characters, the shell
    // passes the escapes through untouched.
    std::string escaped;
    for (const char c : *options.text)
      escaped += c == '\n'   ? std::string("\\n")
                 : c == '\\' ? std::string("\\\\")
                             : std::string(1, c);
    line += " --text " + quoted(escaped);
    // The font and the size are written only beside a text, since finish refuses either without
    // one. A size of 0, as large as fits, is left unsaid because --text-size would not take it.
    if (!options.font.empty()) line += " --font " + quoted(options.font);
    if (options.textSize != 0) line += " --text-size " + std::to_string(options.textSize);
  }
  return line;
}

}  // namespace zelvane::tools::make
