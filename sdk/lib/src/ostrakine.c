/* The unit's services as the stand-in kit provides them: they keep an application linkable and
   report success; the real kit's library talks to the unit's hardware. */
#include <rtems.h>
#include <ostrakine.h>

int ostrakine_trace(const char* format, ...)
{
    (void)format;
    return 0;
}

int panel_init(void)
{
    return 1;
}

void panel_exit(int panel)
{
    (void)panel;
}

void panel_out_lcd_print(int panel, int row, int column, const char* text)
{
    (void)panel;
    (void)row;
    (void)column;
    (void)text;
}

int dsp_init(int number, const unsigned char* code)
{
    return code != 0 && number > 0;
}

void dsp_exit(int dsp)
{
    (void)dsp;
}

rtems_status_code rtems_task_delete(rtems_id id)
{
    (void)id;
    for (;;) {
    }
    return RTEMS_SUCCESSFUL;
}
