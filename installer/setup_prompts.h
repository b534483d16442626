// Message boxes for setup and the uninstaller: messages with an OK button,
// and Yes/No questions. They open no file dialogs.
#pragma once

namespace sv {
void installSetupPrompts();
} // namespace sv
