// Instances and their arguments, free process parameters, I/O declarations
// and the published synchronisation style, progress measures, gantt charts
// and channel priorities.
#include "checker_fixture.h"

namespace test_typecheck {
namespace {

// The fixture's globals mix operands for the argument checks: N is the only compile-time constant,
// i and k are variables, a is an int array and ca a channel array.
class SystemCheckTest : public CheckerTest {
protected:
    void SetUp() override {
        declare("int i; int k; const int N = 2; double d; clock x; chan c; chan ca[3]; int a[3];");
    }

    // Runs the checker over the whole system once and returns the recorded diagnostics in the
    // "message @ text" form that the expectations compare; each test builds its declarations
    // before calling this.
    std::string walk() {
        system.traverse(checker());
        return diagnosticsAt();
    }

    // Parses each argument text and records an instance of templ in a fresh root scope; the parsed
    // arguments are not annotated here, so the walk is what types and checks them.
    instancedef_t& instantiate(const std::string& name, templatedef_t& templ,
                               const std::vector<std::string>& arguments) {
        std::vector<expression_t> parsed;
        for (const std::string& text : arguments) parsed.push_back(parse(text));
        return system.recordInstantiation(name, templ, scope_t::makeRoot(), parsed);
    }
};

// P takes an int value v, a const int w and an int reference r; Q1 passes with N, N + 1 and a[2],
// while every argument of Q2 (i, k, a[i]) is expected to be rejected.
TEST_F(SystemCheckTest, InstanceArguments) {
    templatedef_t& p = beginTemplate("P", "int v, const int w, int &r");
    endTemplate();
    instantiate("Q1", p, {"N", "N + 1", "a[2]"});
    instantiate("Q2", p, {"i", "k", "a[i]"});
    // Q3 expects one error per bad argument: i++ only for its side effect, and the constant N
    // cannot bind the reference r.
    instantiate("Q3", p, {"i++", "N", "N"});
    EXPECT_EQ(walk(),
              "$Incompatible_argument @ i; $Incompatible_argument @ k; $Incompatible_argument @ a[i]; "
              "$Argument_must_be_side-effect_free @ i++; $Incompatible_argument @ N");
}

// A reference parameter needs an argument of an equivalent type, so the range 0..5 against i's
// declared range is refused.
TEST_F(SystemCheckTest, ReferenceArgumentsMustBeEquivalent) {
    templatedef_t& p = beginTemplate("P", "int[0,5] &r");
    endTemplate();
    instantiate("Q", p, {"i"});  // a declared int ranges over -32767..32767
    EXPECT_EQ(walk(), "$Incompatible_argument @ i");
}

// The bound k of a parameter's range is a variable, so the error lands on k alone.
TEST_F(SystemCheckTest, TemplateParameterTypesAreChecked) {
    beginTemplate("P", "int[0,k] z");
    endTemplate();
    EXPECT_EQ(walk(), "$Must_be_computable_at_compile_time @ k");
}

// Enlisting P without arguments leaves q, j and s free; q is a bounded int and passes, j is an
// unbounded const int, and s is bounded but is used in the size of arr, so each of the last two
// gets its own error at its type.
TEST_F(SystemCheckTest, FreeProcessParameters) {
    templatedef_t& p = beginTemplate("P", "int[0,3] q, const int j, const int[0,2] s");
    declare("int arr[s + 1];");
    endTemplate();
    system.enlistProcess(p);
    EXPECT_EQ(walk(),
              "$Free_process_parameters_must_be_a_bounded_integer_or_a_scalar @ const int; "
              "$Free_process_parameters_must_not_be_used_directly_or_indirectly_in_an_array_declaration_or_select_"
              "expression @ const int[0,2]");
}

// An unbounded int and a reference to a range (the reader gives every
// declared int a range, so these are built by hand).
TEST_F(SystemCheckTest, FreeParametersOfUnboundedOrReferenceType) {
    // Hand-built parameters: u is a bare int without a range, and r is a reference over a 0..3
    // range.
    scope_t parameters = scope_t::makeRoot();
    parameters.declare("u", type_t::makePrimitive(NK_INT), nullptr);
    parameters.declare("r",
                       type_t::makePrefixed(type_t::makeRange(type_t::makePrimitive(NK_INT), expression_t::makeInt(0),
                                                              expression_t::makeInt(3)),
                                            NK_REF),
                       nullptr);
    instancedef_t process;
    process.parameters = parameters;
    // Marks both parameters as free, so onProcess checks each of them; it is called directly
    // instead of through a walk.
    process.unboundCount = 2;
    checker().onProcess(process);
    // errorMessages compares the messages only; both parameters give the same message.
    EXPECT_EQ(errorMessages(),
              (std::vector<std::string>{"$Free_process_parameters_must_be_a_bounded_integer_or_a_scalar",
                                        "$Free_process_parameters_must_be_a_bounded_integer_or_a_scalar"}));
}

// Expected: among the parameters, N passes, i is not constant and true is not an integer; among
// the inputs, the index k of ca[k] is not constant, while ca and ca[1] pass; the output i is not a
// channel.
TEST_F(SystemCheckTest, IoDeclarationArgumentsAndChannels) {
    iodecldef_t& io = system.appendIODeclaration();
    io.parameters = {parse("N"), parse("i"), parse("true")};
    io.inputs = {parse("ca[k]"), parse("ca"), parse("ca[1]")};
    io.outputs = {parse("i")};
    EXPECT_EQ(walk(),
              "$Must_be_computable_at_compile_time @ i; $Integer_expected @ true; "
              "$Must_be_computable_at_compile_time @ k; $Channel_expected @ i");
    // Using inputs and outputs publishes the InputOutput style.
    EXPECT_EQ(system.syncStyle(), SyncStyle::InputOutput);
}

// A CSP declaration, then an I/O one, then a CSP one give two mixing errors, neither at any text,
// and the published style becomes Mixed.
TEST_F(SystemCheckTest, MixedStylesInIoDeclarations) {
    system.appendIODeclaration().csp = {parse("c")};
    system.appendIODeclaration().outputs = {parse("c")};
    system.appendIODeclaration().csp = {parse("c")};
    EXPECT_EQ(walk(),
              "$CSP_and_IO_synchronisations_cannot_be_mixed @ *; $CSP_and_IO_synchronisations_cannot_be_mixed @ *");
    EXPECT_EQ(system.syncStyle(), SyncStyle::Mixed);
}

// A single declaration holding both inputs and csp entries is enough for one mixing error.
TEST_F(SystemCheckTest, OneIoDeclarationOfBothStyles) {
    iodecldef_t& io = system.appendIODeclaration();
    io.inputs = {parse("c")};
    io.csp = {parse("c")};
    EXPECT_EQ(walk(), "$CSP_and_IO_synchronisations_cannot_be_mixed @ *");
    EXPECT_EQ(system.syncStyle(), SyncStyle::Mixed);
}

// The only synchronisation is the self-loop's sync on c; together with an empty I/O declaration
// this gives no diagnostics and a published Csp style.
TEST_F(SystemCheckTest, EdgeStyleIsPublishedByIoDeclarations) {
    templatedef_t& p = beginTemplate("P");
    endTemplate();
    binding_t l = p.declareLocation("l", expression_t(), expression_t()).binding;
    edgedef_t& e = p.declareEdge(l, l, true, "");
    e.sync = expression_t::makeSync(parse("c"), 2);
    system.appendIODeclaration();
    EXPECT_EQ(walk(), "");
    EXPECT_EQ(system.syncStyle(), SyncStyle::Csp);
}

// The guard d is a double, not a boolean, and the measure x is a clock, not a value; an empty
// guard with measure i is accepted, and so is i > 0 with i + 1.
TEST_F(SystemCheckTest, ProgressMeasures) {
    system.appendProgressMeasure(system.globalDeclarations(), parse("d"), parse("x"));
    system.appendProgressMeasure(system.globalDeclarations(), expression_t(), parse("i"));
    system.appendProgressMeasure(system.globalDeclarations(), parse("i > 0"), parse("i + 1"));
    // An ill-typed guard or measure gets its typing error only.
    system.appendProgressMeasure(system.globalDeclarations(), parse("c + 1 > 0"), parse("c + 1"));
    EXPECT_EQ(walk(),
              "$Progress_guard_must_evaluate_to_a_boolean @ d; $Progress_measure_must_evaluate_to_a_value @ x; "
              "$Type_error @ c + 1; $Type_error @ c + 1");
}

// The parameter g puts a broadcast prefix on an int; among the entries, the clock condition x < 5
// with i passes, while d is not boolean and x is not an integer.
TEST_F(SystemCheckTest, GanttCharts) {
    ganttdef_t chart;
    chart.name = "G";
    chart.parameters = scope_t::makeRoot();
    chart.parameters.declare("g", type_t::makePrefixed(type_t::makePrimitive(NK_INT), NK_BROADCAST), nullptr);
    chart.entries.push_back({scope_t(), parse("x < 5"), parse("i")});
    chart.entries.push_back({scope_t(), parse("d"), parse("x")});
    chart.entries.push_back({scope_t(), parse("c + 1 > 0"), parse("c + 1")});
    system.appendGanttChart(system.globalDeclarations(), chart);
    EXPECT_EQ(walk(),
              "$Prefix_broadcast_only_allowed_for_channels @ *; $Boolean_expected @ d; $Integer_expected @ x; "
              "$Type_error @ c + 1; $Type_error @ c + 1");
}

// Two priority lists: in the first, c passes, i is not a channel and the empty expression after
// ',' stands for the default; the second opens with the default, then ca[k] fails on its
// non-constant index.
TEST_F(SystemCheckTest, ChannelPriorities) {
    system.openChanPriority(parse("c"));
    system.extendChanPriority('<', parse("i"));
    system.extendChanPriority(',', expression_t());  // default
    system.openChanPriority(expression_t());
    system.extendChanPriority('<', parse("ca[k]"));
    EXPECT_EQ(walk(), "$Channel_expected @ i; $Must_be_computable_at_compile_time @ k");
}

}  // namespace
}  // namespace test_typecheck
