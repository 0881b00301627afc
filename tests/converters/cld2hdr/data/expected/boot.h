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

const unsigned char dspCode[] = 
{
	0x00, 0x00, 0x06,	/* SIZE = 0x000006 */
	0x00, 0x00, 0x00,	/* ADDR = 0x000000 */
	0x0A, 0xFA, 0x00,
	0x00, 0x00, 0x01,
	0x00, 0x00, 0x02,
	0x0C, 0x00, 0x00,
	0x0C, 0x00, 0x00,
	0x12, 0x34, 0x56,
};

#ifdef __cplusplus
}
#endif

#endif
