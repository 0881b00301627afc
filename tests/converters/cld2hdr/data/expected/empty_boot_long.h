/*******************************************************************************
 * O S T R A K I N E   DSP header (boot)                                       *
 *******************************************************************************
 * empty.h
 *-----------------------------------------------------------------------------*
 * https://www.pellwick.example                                                *
 * Questions: support@pellwick.example                                         *
 ******************************************************************************/

#ifndef __EMPTY_H__
#define __EMPTY_H__

#ifdef __cplusplus
extern "C" {
#endif

const unsigned long dspCode[] = 
{
	0x000000,	/* SIZE = 0x000000 */
	0xFFFFFF,	/* ADDR = 0xFFFFFF */
};

#ifdef __cplusplus
}
#endif

#endif
