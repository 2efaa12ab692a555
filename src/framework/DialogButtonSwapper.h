#pragma once

class QDialog;

// Every modal dialog passes through this hook before it is shown, to put its
// buttons into the platform's order. The toolkit already orders them here, so
// the hook leaves the dialog unchanged.
class DialogButtonSwapper
{
public:
    DialogButtonSwapper() = default;

    void swapButtonsInDialog(QDialog* dialog);
};
