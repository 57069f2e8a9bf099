// Signature images printed on the business's documents, kept exactly as sent (a data URL); one of
// them may be the default.
#include "api/ListResource.h"
#include "api/Registry.h"

#include <array>

namespace qv::server::api {

namespace {

constexpr std::array<Field, 3> kFields{{
    {.json = "name", .column = "name", .label = "Signature name", .required = true, .maxChars = kNameChars},
    {.json = "imageData", .column = "image_data", .type = FieldType::Image, .label = "Signature image", .required = true,
     .requiredMessage = "Please upload a signature image.",
     .invalidMessage = "The signature image could not be read. Please upload a PNG or JPEG image."},
    {.json = "isDefault", .column = "is_default", .type = FieldType::Bool},
}};

} // namespace

void registerSignatures(http::Router& r)
{
    registerListResource(r, {.path = "/api/signatures", .table = "signatures", .fields = kFields, .listKey = "signatures",
                             .itemKey = "signature", .notFound = "Signature not found",
                             .deletedMessage = "Signature deleted."});
}

} // namespace qv::server::api
