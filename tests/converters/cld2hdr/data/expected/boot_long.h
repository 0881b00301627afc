/*******************************************************************************
 * O S T R A K I N E   DSP header (boot)                                       *
 *******************************************************************************
 * ..\inc\boot-code.h
 *-----------------------------------------------------------------------------*
 * https://www.pellwick.example                                                *
 * Questions: support@pellwick.example                                         *
 ******************************************************************************/

#ifndef _____INC_BOOT_CODE_H__
#define _____INC_BOOT_CODE_H__

#ifdef __cplusplus
extern "C" {
#endif

const unsigned long dspCode[] = 
{
	0x000006,	/* SIZE = 0x000006 */
	0x000000,	/* ADDR = 0x000000 */
	0x0AFA00,
	0x000001,
	0xFF000002,
	0x0C0000,
	0x0C0000,
	0x123456,
};

#ifdef __cplusplus
}
#endif

#endif
