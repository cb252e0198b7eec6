// Model loading entry points and the XML drivers (see load.h).
#include "reader/load.h"

#include <libxml/xmlreader.h>

#include <climits>
#include <cstring>

#include "reader/document_prolog.h"
#include "reader/expression_builder.h"
#include "reader/libxml_silence.h"
#include "reader/parse_context.h"
#include "reader/parse_drivers.h"
#include "reader/syntax.h"
#include "reader/system_builder.h"
#include "reader/xml_reader.h"
#include "typecheck/type_checker.h"

namespace VESK {

namespace {

constexpr const char* kNoReader = "The XML document cannot be read";

int walk(xmlTextReaderPtr reader, ParserBuilder& builder, bool newSyntax, QueryList* queries = nullptr) {
    // A null reader means libxml2 could not create one; -1 lets loadDocument turn that into a
    // recorded error.
    if (!reader) return -1;
    // queries is null unless the file route passed a list.
    XMLReader walker(reader, builder, newSyntax);
    walker.readDocument(queries);
    return 0;
}

void refuseEntityDeclarations(bool declared) {
    // Thrown with an empty path, so loadDocument records the refusal at the empty-path position.
    if (declared) throw XmlDocumentError(kEntityDeclarationRefused, std::string());
}

// Records a message as an error at a fresh position fragment with the path,
// so that the diagnostic names the element.
void reportAt(ParserBuilder& builder, const std::string& path, const char* message) {
    startFragmentPositions(builder, path);
    advanceTokenPosition(builder, 1);
    reportMessage(builder, message);
}

// Runs a read and turns its outcome into diagnostics: a reader that cannot
// be created and a broken document are both recorded errors.
template <typename Read>
int loadDocument(TimedAutomataSystem& system, Read read) {
    SystemBuilder builder(system);
    int result;
    try {
        result = read(builder);
        // A nonzero result is the reader-creation failure, which is reported at the empty path.
        if (result != 0) reportAt(builder, std::string(), kNoReader);
    } catch (const XmlDocumentError& e) {
        reportAt(builder, e.path(), e.what());
        result = -1;
    }
    // Type checking runs only after a complete read; a failed load returns -1 without checking.
    if (result == 0) checkSystem(system);
    return result;
}

}  // namespace

int readXmlBuffer(const char* document, ParserBuilder& builder, bool newSyntax) {
    size_t length = document ? std::strlen(document) : 0;
    // xmlReaderForMemory takes an int length, so a null document, or one longer than INT_MAX,
    // returns -1 before the entity scan or libxml2 runs.
    if (!document || length > static_cast<size_t>(INT_MAX)) return -1;
    LibxmlSilence quiet;
    // The entity scan runs first, and its throw skips the creation of the reader, so a document
    // that declares entities is never parsed by libxml2.
    refuseEntityDeclarations(declaresEntities(document, length));
    return walk(xmlReaderForMemory(document, static_cast<int>(length), "", nullptr, kXmlBufferOptions), builder,
                newSyntax);
}

int readXmlFile(const char* fileName, ParserBuilder& builder, bool newSyntax, QueryList* queries) {
    LibxmlSilence quiet;
    refuseEntityDeclarations(fileDeclaresEntities(fileName));
    return walk(xmlReaderForFile(fileName, nullptr, kXmlFileOptions), builder, newSyntax, queries);
}

void checkSystem(TimedAutomataSystem& system) {
    // Skipped when any error is already recorded, so checker diagnostics appear only for systems
    // that were read without error.
    if (system.anyErrors()) return;
    TypeChecker checker(system, false);
    system.traverse(checker);
}

int loadXmlBuffer(const char* document, TimedAutomataSystem& system, bool newSyntax) {
    return loadDocument(system, [&](ParserBuilder& builder) { return readXmlBuffer(document, builder, newSyntax); });
}

int loadXmlFile(const char* fileName, TimedAutomataSystem& system, bool newSyntax, QueryList* queries) {
    return loadDocument(system,
                        [&](ParserBuilder& builder) { return readXmlFile(fileName, builder, newSyntax, queries); });
}

bool loadTextModel(const char* text, TimedAutomataSystem& system, bool newSyntax) {
    {
        // The inner block ends the builder's lifetime before checkSystem runs over the system it
        // filled.
        SystemBuilder builder(system);
        readText(text, builder, newSyntax);
    }
    checkSystem(system);
    return !system.anyErrors();
}

bool loadTextModelFile(FILE* file, TimedAutomataSystem& system, bool newSyntax) {
    {
        SystemBuilder builder(system);
        readTextFile(file, builder, newSyntax);
    }
    checkSystem(system);
    return !system.anyErrors();
}

expression_t loadExpression(const char* text, TimedAutomataSystem& system, bool newSyntax) {
    expression_t result;
    {
        ExpressionBuilder builder(system);
        readFragment(text, builder, newSyntax, PART_EXPRESSION, std::string());
        // The top fragment, if any, is copied out while the builder still exists; an empty stack
        // leaves result null.
        if (!builder.fragmentStack().empty()) result = builder.fragmentStack().back();
    }
    // Annotation is skipped when the text left nothing or any error was recorded; the expression
    // is then returned without types.
    if (!result.isNull() && !system.anyErrors()) {
        TypeChecker checker(system, false);
        checker.annotateExpression(result);
    }
    return result;
}

}  // namespace VESK
