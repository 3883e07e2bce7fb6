// muparser evaluates through the variables' addresses: each evaluator binds the names to an array
// of its own, so that evaluators on several threads never share one. Its optimizer is off: it
// folds constants into the operations around them ((x * a + b) / c becomes x * (a / c) + b / c),
// which rounds otherwise than the expression as written.
#include "kernels/band_expression.h"

#include <muParser.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace zandrel {
namespace {

// Where muparser says "at position N" (counted from 0), the message says "at character N + 1".
std::string PlaceOfError(const mu::Parser::exception_type& error, const std::string& text) {
  std::string message = error.GetMsg();
  const int position = static_cast<int>(error.GetPos());
  const std::string said = "at position " + std::to_string(position);
  const std::size_t at = message.find(said);
  if (position >= 0 && static_cast<std::size_t>(position) >= text.size()) {
    if (at != std::string::npos) message.replace(at, said.size(), "at the end");
    else message += " at the end";
  } else if (position >= 0) {
    const std::string place = "at character " + std::to_string(position + 1);
    if (at != std::string::npos) message.replace(at, said.size(), place);
    else message += " " + place;
  }
  return message;
}

// An assignment (B4 = 3) writes into a band's value: a single '=' that is not part of a
// comparison ("==", "<=", ">=", "!=").
std::optional<std::size_t> AssignmentAt(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') continue;
    const char before = i > 0 ? text[i - 1] : ' ';
    const char after = i + 1 < text.size() ? text[i + 1] : ' ';
    if (after == '=') {
      ++i;
      continue;
    }
    if (before == '<' || before == '>' || before == '!' || before == '=') continue;
    return i;
  }
  return std::nullopt;
}

class MuEvaluator final : public BandExpression::Evaluator {
 public:
  MuEvaluator(const std::string& text, const std::vector<std::string>& names) : values_(names.size(), 0.0) {
    parser_.EnableOptimizer(false);
    for (std::size_t i = 0; i < names.size(); ++i) parser_.DefineVar(names[i], &values_[i]);
    parser_.SetExpr(text);
  }
  double Evaluate(const double* values) override {
    std::copy(values, values + values_.size(), values_.begin());
    try {
      return parser_.Eval();
    } catch (const mu::Parser::exception_type&) {
      return std::numeric_limits<double>::quiet_NaN();
    }
  }

 private:
  std::vector<double> values_;
  mu::Parser parser_;
};

}  // namespace

std::shared_ptr<const BandExpression> BandExpression::Parse(const std::string& text, std::string& error) {
  if (const std::optional<std::size_t> at = AssignmentAt(text)) {
    error = "\"=\" at character " + std::to_string(*at + 1) + " would assign to a band; compare with \"==\"";
    return nullptr;
  }
  auto expression = std::make_shared<BandExpression>();
  expression->text_ = text;
  try {
    mu::Parser parser;
    parser.SetExpr(text);
    for (const auto& [name, address] : parser.GetUsedVar()) expression->names_.push_back(name);
    // The number of results is known once it has been evaluated, with every variable bound.
    std::vector<double> values(expression->names_.size(), 1.0);
    mu::Parser bound;
    for (std::size_t i = 0; i < values.size(); ++i) bound.DefineVar(expression->names_[i], &values[i]);
    bound.SetExpr(text);
    bound.Eval();
    if (bound.GetNumResults() != 1) {
      error = "it gives " + std::to_string(bound.GetNumResults()) + " values (a list separated by commas); an index is one";
      return nullptr;
    }
  } catch (const mu::Parser::exception_type& failure) {
    error = PlaceOfError(failure, text);
    return nullptr;
  }
  return expression;
}

std::unique_ptr<BandExpression::Evaluator> BandExpression::MakeEvaluator() const {
  return std::make_unique<MuEvaluator>(text_, names_);
}

}  // namespace zandrel
