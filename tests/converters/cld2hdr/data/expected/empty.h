/*******************************************************************************
 * O S T R A K I N E   DSP header                                              *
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

const unsigned char dspCode[] = 
{
	0x03,            	/* TYPE = End      */
	0x00, 0x01, 0x23,	/* ADDR = 0x000123 */
	0x00, 0x00, 0x01,	/* SIZE = 0x000001 */
};

#ifdef __cplusplus
}
#endif

/* DSP Symbol Constants */


#endif
