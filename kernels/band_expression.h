// A free band expression, such as "(B5 - B4) / (B5 + B4)", parsed and evaluated by muparser:
// the arithmetic operators, comparisons, the usual functions (sqrt, log, ln, exp, abs, min, max,
// sin, ...) and the constants _pi and _e, over variables that name the scene's bands. Values are
// doubles and every operation is IEEE double arithmetic, in the order the expression gives. One
// value per evaluation: a list of expressions (commas) and assignments are refused.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zandrel {

class BandExpression {
 public:
  // The parsed expression; nothing, with a message that names the place at fault, when the text
  // is not one expression.
  static std::shared_ptr<const BandExpression> Parse(const std::string& text, std::string& error);

  const std::string& Text() const { return text_; }
  // The variables it uses, sorted by name.
  const std::vector<std::string>& Names() const { return names_; }

  // Evaluates the expression on one thread: values[i] is the value of Names()[i]. Each thread
  // makes its own.
  class Evaluator {
   public:
    virtual ~Evaluator() = default;
    virtual double Evaluate(const double* values) = 0;
  };
  std::unique_ptr<Evaluator> MakeEvaluator() const;

 private:
  std::string text_;
  std::vector<std::string> names_;
};

}  // namespace zandrel
