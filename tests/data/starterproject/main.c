/*******************************************************************************
 * O S T R A K I N E   ColdFire C file                                         *
 *******************************************************************************
 ******************************************************************************/

#include <stdlib.h>
#include <stdio.h>
#include <rtems.h>
#include <ostrakine.h>

#include "dsp/dsp_code.h"

/******************************************************************************/
#define WORKSPACE_SIZE	128*1024
rtems_unsigned32 rtems_workspace_size = WORKSPACE_SIZE;
rtems_unsigned32 rtems_workspace_start[WORKSPACE_SIZE];
/******************************************************************************/

rtems_boolean work(void)
{
	int panel, dsp;

	TRACE("******************************************************************************\n");
	TRACE("Basic application\n");
	TRACE("******************************************************************************\n");

	panel = panel_init();
	if (!panel)
	{
		TRACE("ERROR: cannot access the panel.\n");
		return FALSE;
	}

	dsp = dsp_init(1, dspCode);
	if (!dsp)
	{
		TRACE("ERROR: cannot access the DSP.\n");
		return FALSE;
	}

	panel_out_lcd_print(panel, 0, 0, "   Basic App    ");
	panel_out_lcd_print(panel, 1, 0, "                ");

	panel_exit(panel);
	dsp_exit(dsp);

	return TRUE;
}

rtems_task rtems_main(rtems_task_argument ignored)
{
	work();
	rtems_task_delete(RTEMS_SELF);
}
