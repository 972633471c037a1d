/*
 * Asks for a template file name through the general file prompt, limited in length.
 */
#include "messages/compose_view/template_prompt.h"

#include "ui/file_picker.h"
#include "ui/help_window.h"

namespace {
constexpr int kTemplateLimit = 250;
}

bool askTemplateFile(const char* prompt, std::string& name) {
    return askFileName(name, kTemplateLimit, prompt, HelpSettingsInput);
}
