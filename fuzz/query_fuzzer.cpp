// Fuzz harness of the query parser: the input is a query text, parsed by the
// query grammar over a small fixed model; every property the grammar
// completes is type-annotated over that model.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/model_exceptions.h"
#include "model/system.h"
#include "reader/expression_builder.h"
#include "reader/load.h"
#include "reader/not_supported_exception.h"
#include "reader/parse_drivers.h"
#include "typecheck/type_checker.h"

namespace {

constexpr const char* kModel =
    "clock x; int i; bool b; chan c; int a[3];\n"
    "process P() { state s0 { x <= 5 }, s1; init s0; trans s0 -> s1 { guard x > 1; sync c!; assign i = i + 1; }; }\n"
    "Q := P();\n"
    "system P, Q;\n";

// Builds the expressions of the query grammar and annotates each completed
// property, as a query checker would before checking it.
class PropertyBuilder : public VESK::ExpressionBuilder {
public:
    explicit PropertyBuilder(VESK::TimedAutomataSystem& system) : ExpressionBuilder(system), system_(system) {}

    void property() override {
        if (fragmentStack().empty()) return;
        VESK::expression_t expr = fragmentStack().back();
        dropFragments(1);
        if (system_.anyErrors()) return;
        VESK::TypeChecker checker(system_, false);
        checker.annotateExpression(expr);
    }

private:
    VESK::TimedAutomataSystem& system_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string query(reinterpret_cast<const char*>(data), size);
    VESK::TimedAutomataSystem system;
    VESK::loadTextModel(kModel, system, true);
    try {
        PropertyBuilder builder(system);
        VESK::readPropertyText(query.c_str(), builder);
    } catch (const VESK::TypeException&) {
        // A query the model cannot give a meaning to: refused, as the engine would.
    } catch (const VESK::NotSupportedException&) {
        // A query form that is recognised but not built.
    }
    return 0;
}
