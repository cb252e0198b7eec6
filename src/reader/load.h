// Entry points that turn model text into a filled and checked parsed system,
// and the drivers that run the XML document reader with any builder.
//
// Each load creates its builder over the caller's system, runs one reader,
// and type-checks the system when no error was recorded; the builder and
// the readers are released before the call returns, also when an exception
// passes. A document whose XML structure is broken (unknown element, broken
// nesting, premature end, missing mandatory child, dangling reference, text
// that is not XML) is a failed load: loadXmlBuffer and loadXmlFile record
// the fault as an error diagnostic located at the element where reading
// stopped, and return -1; they never let the fault escape. Likewise when
// libxml2 cannot even create its reader, and when the document declares an
// entity (document_prolog.h): such a document is refused before it is read,
// with a record at the empty path. libxml2 prints nothing while a document
// is read (libxml_silence.h).
#pragma once

#include <cstdio>
#include <string>

#include "model/expression.h"
#include "model/system.h"
#include "reader/parser_builder.h"
#include "reader/query_list.h"

namespace VESK {

// libxml2 reader options: recover, merge CDATA, no size limits; the file
// route also drops blank text nodes. Entities are never substituted, no DTD
// is loaded and no XInclude processed; the size limits may go because a
// document that declares entities is refused before the reader starts.
inline constexpr int kXmlBufferOptions = 0x84001;
inline constexpr int kXmlFileOptions = 0x84101;

// Walk a document with the builder. -1 when libxml2 cannot create its
// reader, else 0. Structural faults, and entity declarations, are thrown as
// XmlDocumentError. The
// file route reads the document's queries into a given query list.
int readXmlBuffer(const char* document, ParserBuilder& builder, bool newSyntax);
int readXmlFile(const char* fileName, ParserBuilder& builder, bool newSyntax, QueryList* queries = nullptr);

// Fill and check system. 0 when the document was read to its end, -1 when
// it could not be (the reason is recorded as an error).
int loadXmlBuffer(const char* document, TimedAutomataSystem& system, bool newSyntax);
int loadXmlFile(const char* fileName, TimedAutomataSystem& system, bool newSyntax, QueryList* queries = nullptr);

// A whole model in the textual syntax. True when the system has no error
// after parsing and checking.
bool loadTextModel(const char* text, TimedAutomataSystem& system, bool newSyntax);
bool loadTextModelFile(FILE* file, TimedAutomataSystem& system, bool newSyntax);

// One expression over the system's global scope, annotated with its types
// when the system has no error; an empty expression when the text left none.
expression_t loadExpression(const char* text, TimedAutomataSystem& system, bool newSyntax);

// Type-checks a system that holds no error yet (nothing otherwise).
void checkSystem(TimedAutomataSystem& system);

}  // namespace VESK
