// The check of a model document's prolog for entity declarations.
//
// A model document never declares entities, and a declared entity is how a
// small document grows without bound when it is read (nested references
// that each repeat the one before, or one large text referenced many times).
// The loaders therefore refuse a document whose document type declaration
// declares any entity, general or parameter, before any reader expands one.
// The check parses the prolog only: it stops at the first entity
// declaration or at the start of the root element, whichever comes first,
// and so never expands a reference. Nothing is loaded from outside the
// document (no external subset, no network).
#pragma once

#include <cstddef>

namespace VESK {

// True when the document text of the given length declares an entity.
bool declaresEntities(const char* document, size_t length);
// The same for a document file; false when the file cannot be read.
bool fileDeclaresEntities(const char* fileName);

// Message of the failed-load record of such a document.
inline constexpr const char* kEntityDeclarationRefused = "Entity declarations are not allowed in a model document";

}  // namespace VESK
