/* The unit's services for ColdFire applications: trace output, front panel and DSP. */
#ifndef OSTRAKINE_H
#define OSTRAKINE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Writes a formatted line to the debug console (printf conventions). */
int ostrakine_trace(const char* format, ...);
#define TRACE ostrakine_trace

/* Front panel: a handle, 0 when the panel cannot be reached. */
int panel_init(void);
void panel_exit(int panel);
/* Prints text on the display at a row and column. */
void panel_out_lcd_print(int panel, int row, int column, const char* text);

/* DSP: loads the program made by cld2hdr ("dspCode" of dsp_code.h) into the DSP of the
   given number and starts it; a handle, 0 when the DSP cannot be reached. */
int dsp_init(int number, const unsigned char* code);
void dsp_exit(int dsp);

#ifdef __cplusplus
}
#endif

#endif
