/*
 * Leaves the dialog's buttons as they are; the body is empty.
 */
#include "framework/DialogButtonSwapper.h"

void DialogButtonSwapper::swapButtonsInDialog(QDialog* /*dialog*/)
{
}
